// Time of each voice effect on a 60-second recording, read and written as Apply Effect does,
// next to the sox command line doing the nearest chain on the same file in the same run.
// Needs espeak-ng and sox on the PATH.
//   bench_effects [seconds] [runs] [channels]   (60 s of stereo, the median of 5 runs, by default)
#include "effects/morph_job.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

const char *passage =
    "Go forward ten meters, then turn left at the old stone bridge. The river is high this "
    "spring, so keep to the path and watch your step. When you reach the mill, wait for the "
    "others; we will cross together before the light goes.";

void run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(600'000) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
}

// Speech as the recorder writes it: 44.1 kHz, 16-bit, `seconds` long; sox's dither makes the
// channels of a stereo one differ.
QString makeRecording(const QTemporaryDir &folder, int seconds, int channels) {
    const QString speech = folder.filePath(QStringLiteral("speech.wav"));
    const QString recording = folder.filePath(QStringLiteral("recording.wav"));
    run(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), speech, QString::fromUtf8(passage)});
    run(QStringLiteral("sox"),
        {speech, QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
         QString::number(channels), QStringLiteral("-b"), QStringLiteral("16"), recording,
         QStringLiteral("repeat"), QString::number(seconds), QStringLiteral("trim"),
         QStringLiteral("0"), QString::number(seconds)});
    return recording;
}

struct Comparison {
    const char *effect;
    // sox's nearest chain; robot and whisper have none, so an FFT filter of similar frame length
    // stands for their spectral work.
    QStringList soxChain;
};

double secondsOf(const std::function<void()> &work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e9;
}

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
    const int channels = std::clamp(argc > 3 ? std::atoi(argv[3]) : 2, 1, 2);
    QTemporaryDir folder;
    const QString recording = makeRecording(folder, seconds, channels);
    const QString output = folder.filePath(QStringLiteral("out.wav"));
    const auto words = [](const char *text) {
        return QString::fromUtf8(text).split(QLatin1Char(' '));
    };
    const QList<Comparison> comparisons = {
        {"robot", words("sinc -n 2048 80-8000")},
        {"echo", words("echo 0.8 0.88 350 0.25 700 0.08 1050 0.025")},
        {"deep", words("pitch -500")},
        {"chipmunk", words("pitch 700")},
        {"reverb", words("pad 0 2 reverb 70 40 100 0 0 0")},
        {"whisper", words("sinc -n 128 80-8000")},
    };

    QTextStream out(stdout);
    out << "Voice effects on a " << seconds << " s recording (44.1 kHz "
        << (channels == 1 ? "mono" : "stereo") << "), file to file, median of " << runs
        << " runs\n";
    out << QStringLiteral("%1 %2 %3 %4 %5  %6\n")
               .arg(QStringLiteral("effect"), -9)
               .arg(QStringLiteral("ours s"), 8)
               .arg(QStringLiteral("sox s"), 8)
               .arg(QStringLiteral("ratio"), 6)
               .arg(QStringLiteral("RTF"), 6)
               .arg(QStringLiteral("sox chain"));
    for (const Comparison &comparison : comparisons) {
        // Ours and sox's in turn, so that the machine's other work weighs on both alike; the
        // median of each is steadier than one run.
        std::vector<double> oursRuns, soxRuns;
        for (int turn = 0; turn < runs; ++turn) {
            oursRuns.push_back(secondsOf(
                [&] { morphFile(recording, QString::fromUtf8(comparison.effect), output); }));
            soxRuns.push_back(secondsOf([&] {
                run(QStringLiteral("sox"),
                    QStringList{recording, QStringLiteral("-b"), QStringLiteral("16"), output}
                        + comparison.soxChain);
            }));
        }
        const double ours = median(oursRuns);
        const double sox = median(soxRuns);
        out << QStringLiteral("%1 %2 %3 %4 %5  %6\n")
                   .arg(QString::fromUtf8(comparison.effect), -9)
                   .arg(ours, 8, 'f', 2)
                   .arg(sox, 8, 'f', 2)
                   .arg(ours / sox, 6, 'f', 2)
                   .arg(ours / seconds, 6, 'f', 3)
                   .arg(comparison.soxChain.join(QLatin1Char(' ')));
        out.flush();
    }
    return 0;
}
