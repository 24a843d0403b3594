/*
 * Times external commands from launch to exit and builds the synthesis request that the benchmarks
 * post with curl.
 */
#include "bench_timing.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace BenchTiming {

double seconds(const QString &program, const QStringList &arguments) {
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    // The -1 removes QProcess's default limit of 30 s, so a long command is timed to its end.
    process.waitForFinished(-1);
    if (process.exitCode() != 0)
        qWarning() << program << "failed:" << process.readAllStandardError().left(300);
    return double(timer.nsecsElapsed()) / 1e9;
}

double medianSeconds(const QString &program, const QStringList &arguments) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(seconds(program, arguments));
    std::ranges::sort(times);
    // With three runs the index is 3 / 2 = 1, the middle of the sorted times.
    return times[times.size() / 2];
}

QString thousandCharacters() {
    const QString sentence =
        u"The quick brown fox jumps over the lazy dog near the river bank, and then it rests. "_s;
    QString text;
    while (text.size() < 1000)
        text += sentence;
    return text.left(1000);
}

QStringList synthesisBody(const QString &voice) {
    // The JSON is joined without escaping, so neither the text nor the voice may hold quotes or
    // backslashes.
    return {u"-H"_s, u"Content-Type: application/json"_s, u"--data-binary"_s,
            uR"({"text":")"_s + thousandCharacters() + uR"(","voice":")"_s + voice
                + uR"(","speed":1.0})"_s};
}

} // namespace BenchTiming
