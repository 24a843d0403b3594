// The speech service client against curl, both talking to the same local server in the same run:
//   upload      transcribe() of a 1 GiB file against `curl -F`: wall time and the client's peak
//               resident memory growth (targets: at most 1.2 times curl's time, under 32 MiB)
//   synthesize  synthesize() of a 256 MiB answer against `curl -o`: wall time (target: at most
//               1.2 times curl's time)
// Usage: bench_api [upload|synthesize]; both when no argument is given. Files go to a temporary
// folder that is removed at the end.

#include "process_memory.h"
#include "services/api_service.h"
#include "sink_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 mebibyte = 1 << 20;
constexpr qint64 uploadBytes = 1024 * mebibyte;
constexpr qint64 synthesizeBytes = 256 * mebibyte;
constexpr int runs = 5; // each figure is the median of these

// Awaits the task and stores its value or its exception through the references. They point into
// the stack frame of finish(), which stays alive until the loop has been told to quit.
template<typename T>
QCoro::Task<> settle(QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &failure,
                     QEventLoop &loop) {
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        failure = std::current_exception();
    }
    loop.quit();
}

// Turns a coroutine into a blocking call: runs an event loop until the task has ended, then
// returns its value or rethrows its exception.
template<typename T> T finish(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr failure;
    settle(std::move(task), result, failure, loop);
    // A task that ends without suspending has already called quit(), which does nothing to a loop
    // not yet running. Entering exec() then would wait forever.
    if (!result && !failure)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

double seconds(const std::function<void()> &work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e9;
}

// Takes the list by value, so sorting leaves the caller's order alone. With five runs the element
// at index 2 is the median.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The -f option makes curl exit with an error code on an HTTP error status, so a refused request
// stops the benchmark instead of being timed. The wait has no time limit.
void runCurl(const QStringList &arguments) {
    QProcess curl;
    curl.start(u"curl"_s, QStringList{u"-s"_s, u"-f"_s} + arguments);
    if (!curl.waitForFinished(-1) || curl.exitCode() != 0)
        qFatal("curl failed: %s", curl.readAllStandardError().constData());
}

// Fills the file by repeating one random block of 1 MiB, 1024 times over. The fixed seed gives the
// same contents on every start.
void writeUploadFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray block(mebibyte, Qt::Uninitialized);
    QRandomGenerator random(1);
    for (char &byte : block)
        byte = char(random.bounded(256));
    for (qint64 written = 0; written < uploadBytes; written += block.size())
        file.write(block);
}

void benchUpload(const QString &baseUrl, const QString &folder) {
    const QString path = folder + u"/upload.wav"_s;
    writeUploadFile(path);
    const QString url = baseUrl + u"/api/transcribe"_s;
    QList<double> curlTimes;
    QList<double> clientTimes;
    qint64 growth = 0;
    for (int run = 0; run < runs; ++run) {
        // Curl and the client take turns within each run, so a slow spell of the machine tends to
        // touch both sets of times.
        curlTimes.append(seconds([&] {
            runCurl({u"-o"_s, u"/dev/null"_s, u"-F"_s, u"language=en"_s, u"-F"_s,
                     u"audio=@"_s + path, url});
        }));
        // The peak is reset after curl and just before the transfer, so memory used earlier in the
        // process does not count as growth.
        resetPeakResident();
        const qint64 before = residentBytes();
        clientTimes.append(seconds([&] { finish(ApiService::transcribe(path, u"en"_s)); }));
        // Unlike the times, memory is judged by its worst run, not by the median.
        growth = std::max(growth, peakResidentBytes() - before);
    }
    QFile::remove(path);
    const double curlTime = median(curlTimes);
    const double clientTime = median(clientTimes);
    std::printf("upload 1 GiB: curl -F %.3f s, transcribe %.3f s, ratio %.2f (target <= 1.2)\n",
                curlTime, clientTime, clientTime / curlTime);
    std::printf("upload peak resident growth: %.1f MiB (target < 32 MiB)\n",
                double(growth) / mebibyte);
}

void benchSynthesize(const QString &baseUrl, const QString &folder) {
    const QString curlOutput = folder + u"/curl.wav"_s;
    const QString url = baseUrl + u"/api/synthesize"_s;
    QList<double> curlTimes;
    QList<double> clientTimes;
    for (int run = 0; run < runs; ++run) {
        curlTimes.append(seconds([&] {
            runCurl({u"-o"_s, curlOutput, u"-X"_s, u"POST"_s, u"-H"_s,
                     u"Content-Type: application/json"_s, u"--data"_s,
                     uR"({"text":"hi","voice":"nova","speed":1.0})"_s, url});
        }));
        QString written;
        clientTimes.append(
            seconds([&] { written = finish(ApiService::synthesize(u"hi"_s, u"nova"_s, 1.0)); }));
        // A truncated answer would look like a fast one, so both files must have the full size
        // before the times are used.
        if (QFileInfo(written).size() != synthesizeBytes
            || QFileInfo(curlOutput).size() != synthesizeBytes)
            qFatal("a synthesis answer arrived incomplete");
        // Removed after each run, so the next one writes new files and the folder does not gain
        // 512 MiB per run.
        QFile::remove(written);
        QFile::remove(curlOutput);
    }
    const double curlTime = median(curlTimes);
    const double clientTime = median(clientTimes);
    std::printf(
        "synthesize 256 MiB: curl -o %.3f s, synthesize %.3f s, ratio %.2f (target <= 1.2)\n",
        curlTime, clientTime, clientTime / curlTime);
}

// Body of the child process: prints the port on a line of its own for the parent to read, then
// serves until it is killed.
int serve() {
    SinkServer server(synthesizeBytes);
    std::printf("%u\n", server.port());
    // Standard output is a pipe here and so is buffered; without the flush the parent would wait
    // for the port until its time limit.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv) {
    const QTemporaryDir folder;
    // Synthesized files go to the documents folder, so that is moved into the temporary folder.
    if (argc < 2 || qstrcmp(argv[1], "--serve") != 0)
        qputenv("HOME", folder.path().toUtf8());
    QCoreApplication app(argc, argv);
    // The same program plays both parts: the parent starts itself again with --serve, and that
    // child stops here.
    if (argc > 1 && qstrcmp(argv[1], "--serve") == 0)
        return serve();

    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(), {u"--serve"_s});
    // The port line doubles as the sign of readiness, since the child prints it after it has begun
    // listening. Ten seconds without it end the benchmark.
    if (!server.waitForReadyRead(10000))
        qFatal("the benchmark server did not start");
    const QString baseUrl =
        u"http://127.0.0.1:"_s + QString::fromLatin1(server.readLine().trimmed());
    // The client takes its address from these two, so they must be set before either benchmark
    // runs.
    ApiService::sttBaseUrl = baseUrl;
    ApiService::ttsBaseUrl = baseUrl;

    if (which.isEmpty() || which == u"upload"_s)
        benchUpload(baseUrl, folder.path());
    if (which.isEmpty() || which == u"synthesize"_s)
        benchSynthesize(baseUrl, folder.path());

    // The child's event loop has no end of its own, so it is killed and then waited for.
    server.kill();
    server.waitForFinished();
    return 0;
}
