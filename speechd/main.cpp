// orvalin-speechd: Orvalin's local speech service. Serves the STT and TTS HTTP interfaces on
// one loopback port with PocketSphinx, Flite and espeak-ng.
#include "audio_decoder.h"
#include "http_server.h"
#include "listen_address.h"
#include "recognizer.h"
#include "speech_service.h"
#include "synthesizer.h"
#include "worker_pool.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <sphinxbase/err.h>
#include <string>

namespace {

constexpr const char *usage = "Usage: orvalin-speechd [--listen ADDR:PORT]\n"
                              "Serves speech-to-text and text-to-speech over HTTP, by default on "
                              "127.0.0.1:7395.\n"
                              "A listening socket passed by systemd socket activation is used "
                              "instead of --listen.\n";

// Engine work: one thread per core suits two cores; a short queue refuses floods.
constexpr std::size_t workerThreads = 2;
constexpr std::size_t queuedJobs = 16;

void loadRecognizer() {
    try {
        Recognizer::forThisThread();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "orvalin-speechd: %s\n", error.what());
    }
}

void refreshRecognizer() {
    try {
        Recognizer::forThisThread().refresh();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "orvalin-speechd: %s\n", error.what());
    }
}

// SIGINT and SIGTERM are taken by sigwait() in main, never by a thread of a library.
sigset_t blockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return signals;
}

} // namespace

int main(int argc, char **argv) {
    std::string listen(ListenAddress::defaultAddress);
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--listen" && i + 1 < argc) {
            listen = argv[++i];
        } else if (argument == "--help" || argument == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }

    HttpServer::Settings settings;
    settings.inheritedSocket = ListenAddress::inheritedSocket();
    if (settings.inheritedSocket < 0) {
        const auto address = ListenAddress::parse(listen);
        if (!address) {
            std::fprintf(stderr,
                         "orvalin-speechd: not an address to listen on: %s (expected "
                         "ADDR:PORT)\n",
                         listen.c_str());
            return 2;
        }
        settings.address = *address;
    }

    const sigset_t stopSignals = blockStopSignals();
    err_set_logfp(nullptr); // PocketSphinx would log its whole configuration on every load
    AudioDecoder::initialize();
    try {
        Synthesizer synthesizer;
        WorkerPool workers(workerThreads, queuedJobs, &loadRecognizer, &refreshRecognizer);
        SpeechService service(synthesizer, {});
        HttpServer server(
            settings, [&service](const RequestHead &head) { return service.open(head); }, workers);
        if (settings.inheritedSocket >= 0)
            std::fprintf(stderr, "orvalin-speechd: listening on the socket from systemd\n");
        else
            std::fprintf(stderr, "orvalin-speechd: listening on port %u\n", server.port());
        int signal = 0;
        sigwait(&stopSignals, &signal);
        std::fprintf(stderr, "orvalin-speechd: stopping (%s)\n", strsignal(signal));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "orvalin-speechd: %s\n", error.what());
        return 1;
    }
    return 0;
}
