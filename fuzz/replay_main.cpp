// Runs a fuzz entry without libFuzzer, for compilers that lack it: every file of the seed corpus
// first, then random mutations of the seeds for a bounded number of rounds. It finds far less
// than coverage-guided fuzzing but keeps the entry and its invariants exercised in every build.
// An input that crashes, or runs longer than 20 seconds, is saved as "replay-crash" in the working
// folder first, so that it can be run again alone (or by the libFuzzer target) and kept as a seed.

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

const QByteArray *current = nullptr;
// Far more than any one input needs: a longer run is a hang.
constexpr unsigned inputSeconds = 20;

// Only async-signal-safe calls: the process is failing.
void saveCurrentInput(int signal) {
    if (current) {
        const int fd = ::open("replay-crash", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t written =
                ::write(fd, current->constData(), size_t(current->size()));
            ::close(fd);
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void run(const QByteArray &input) {
    current = &input;
    ::alarm(inputSeconds);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()),
                           size_t(input.size()));
    ::alarm(0);
    current = nullptr;
}

QByteArray mutated(QByteArray input, QRandomGenerator &random) {
    const int edits = 1 + random.bounded(8);
    for (int i = 0; i < edits; ++i) {
        const qsizetype at = input.isEmpty() ? 0 : random.bounded(int(input.size()));
        switch (random.bounded(4)) {
        case 0: // replace a byte
            if (!input.isEmpty())
                input[at] = char(random.bounded(256));
            break;
        case 1: // insert a byte
            input.insert(at, char(random.bounded(256)));
            break;
        case 2: // remove a run
            input.remove(at, random.bounded(4));
            break;
        default: // repeat a run
            input.insert(at, input.mid(at, random.bounded(16)));
            break;
        }
    }
    return input;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [ROUNDS]\n", argv[0]);
        return 2;
    }
    for (const int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGALRM})
        std::signal(signal, saveCurrentInput);
    const QDir corpus(QString::fromLocal8Bit(argv[1]));
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 20000;
    QList<QByteArray> seeds;
    for (const QString &name : corpus.entryList(QDir::Files)) {
        QFile file(corpus.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            seeds.append(file.readAll());
    }
    if (seeds.isEmpty()) {
        std::fprintf(stderr, "no seeds in %s\n", argv[1]);
        return 2;
    }
    for (const QByteArray &seed : std::as_const(seeds))
        run(seed);
    QRandomGenerator random(20240611);
    for (int round = 0; round < rounds; ++round)
        run(mutated(seeds.at(random.bounded(int(seeds.size()))), random));
    std::printf("%lld seeds and %d mutations ran\n", static_cast<long long>(seeds.size()), rounds);
    return 0;
}
