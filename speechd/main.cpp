// orvalin-speechd: Orvalin's local speech service. Serves the STT and TTS HTTP interfaces on
// one loopback port with PocketSphinx, Flite and espeak-ng.
#include "audio_decoder.h"
#include "http_server.h"
#include "listen_address.h"
#include "recognizer.h"
#include "speech_service.h"
#include "synthesizer.h"
#include "worker_pool.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <malloc.h>
#include <optional>
#include <sphinxbase/err.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr const char *usage =
    "Usage: orvalin-speechd [--listen ADDR:PORT] [--idle-release SECONDS]\n"
    "Serves speech-to-text and text-to-speech over HTTP, by default on "
    "127.0.0.1:7395.\n"
    "The speech model is released after SECONDS without work (300 by "
    "default) and loaded again when needed.\n"
    "A listening socket passed by systemd socket activation is used "
    "instead of --listen.\n";

// Recognition: one thread per core suits two cores; synthesis has a thread of its own, so it
// never waits behind a long transcription. A short queue refuses floods.
constexpr std::size_t recognitionThreads = 2;
constexpr std::size_t queuedJobs = 16;
// On SIGTERM or SIGINT, work that has not ended after the patience is cancelled, so that the
// service is gone within 15 s (the systemd unit's stop timeout).
constexpr std::chrono::seconds stopPatience{10};
constexpr std::chrono::seconds stopLimit{13};

void refreshRecognizer() {
    try {
        Recognizer::forThisThread().refresh();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "orvalin-speechd: %s\n", error.what());
    }
}

// Recognition yields the processor to synthesis and to the network threads: on two cores, two
// long transcriptions would otherwise slow a synthesis by half.
void yieldToOtherWork() {
    setpriority(PRIO_PROCESS, id_t(gettid()), 5);
}

std::optional<std::chrono::milliseconds> parseSeconds(const char *text) {
    char *end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (end == text || *end || !(seconds > 0) || seconds > 86400)
        return std::nullopt;
    return std::chrono::milliseconds(std::llround(seconds * 1000));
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
    // The recognizer's search tables for an utterance are large blocks freed at its end. With
    // the allocator's sliding threshold they soon land in the heap, whose peak then stays
    // resident; a fixed threshold keeps them mapped apart and handed back when freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    std::string listen(ListenAddress::defaultAddress);
    std::chrono::milliseconds idleRelease = std::chrono::minutes(5);
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--listen" && i + 1 < argc) {
            listen = argv[++i];
        } else if (argument == "--idle-release" && i + 1 < argc) {
            const auto seconds = parseSeconds(argv[++i]);
            if (!seconds) {
                std::fputs(usage, stderr);
                return 2;
            }
            idleRelease = *seconds;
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
        // Models are loaded on first use and released after a while without work.
        WorkerPool recognitionWorkers(recognitionThreads, queuedJobs,
                                      {&yieldToOtherWork, &refreshRecognizer,
                                       &Recognizer::releaseForThisThread, idleRelease});
        WorkerPool synthesisWorkers(1, queuedJobs, WorkerPool::Hooks{});
        SpeechService service(synthesizer, {});
        HttpServer server(
            settings, [&service](const RequestHead &head) { return service.open(head); },
            recognitionWorkers, synthesisWorkers);
        if (settings.inheritedSocket >= 0)
            std::fprintf(stderr, "orvalin-speechd: listening on the socket from systemd\n");
        else
            std::fprintf(stderr, "orvalin-speechd: listening on port %u\n", server.port());
        int signal = 0;
        sigwait(&stopSignals, &signal);
        std::fprintf(stderr, "orvalin-speechd: stopping (%s)\n", strsignal(signal));
        recognitionWorkers.beginStop();
        synthesisWorkers.beginStop();
        server.stop(stopPatience, stopLimit);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "orvalin-speechd: %s\n", error.what());
        return 1;
    }
    return 0;
}
