// CPU cost of recording and of playing with the position updates, each as a fraction of one
// core next to references doing the same work in the same run: the PulseAudio tools, and Qt's
// own audio classes with nothing of ours on top. Needs a running PulseAudio (PULSE_SERVER).
//   bench_audio_cpu [seconds]   (60 by default)
#include "host/plugins/audio_player_plugin.h"
#include "host/plugins/microphone_recorder_plugin.h"
#include "providers/audio_provider.h"

#include <QApplication>
#include <QAudioOutput>
#include <QAudioSource>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <cmath>
#include <numbers>
#include <sndfile.h>
#include <sys/resource.h>
#include <vector>

namespace {
// User and system time together, for this process with all its threads or for its finished
// children, depending on the argument.
double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval &time) {
        return time.tv_sec + time.tv_usec / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Fraction of one core that `work` keeps busy in this process.
template<class Work> double ownCoreShare(Work work) {
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    work();
    // CPU time over wall time: 0.6 s of CPU in 60 s gives 0.01. Several busy threads can bring it
    // above 1.
    return (cpuSeconds(RUSAGE_SELF) - cpuBefore) / (wall.nsecsElapsed() / 1e9);
}

// Fraction of one core used by a tool run for `seconds` or until it ends by itself.
double toolCoreShare(const QString &program, const QStringList &arguments, int seconds) {
    // The system adds a child's time to this figure only once the child has ended and been waited
    // for, so the second reading must follow waitForFinished(). Taking the difference leaves out
    // tools run earlier.
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer wall;
    wall.start();
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForStarted())
        qFatal("Cannot start %s", qPrintable(program));
    // A recorder does not stop by itself and is ended when the time is up; a player normally
    // finishes before its limit.
    if (!tool.waitForFinished(seconds * 1000)) {
        tool.terminate();
        tool.waitForFinished();
    }
    return (cpuSeconds(RUSAGE_CHILDREN) - cpuBefore) / (wall.nsecsElapsed() / 1e9);
}

// Waits while events are still handled. A plain sleep would hold up the timers and signals whose
// cost is to be measured.
void runEventLoopFor(int seconds) {
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
}

// Writes a 440 Hz stereo tone by repeating a buffer of one second. A second holds exactly 440
// periods, so the wave runs on smoothly where the copies meet.
QString writeTone(const QString &path, int seconds) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    // Room for 44100 frames of two samples each, 88200 values in all.
    std::vector<short> frames(size_t(info.samplerate) * 2);
    for (size_t frame = 0; frame < frames.size() / 2; ++frame) {
        const auto sample = short(8000 * std::sin(2 * std::numbers::pi * 440 * frame / 44100.0));
        // Samples are interleaved, so left and right of frame 10 are at 20 and 21.
        frames[frame * 2] = frames[frame * 2 + 1] = sample;
    }
    // The count given to sf_writef_short is in frames, not in single samples.
    for (int second = 0; second < seconds; ++second)
        sf_writef_short(file, frames.data(), info.samplerate);
    // Closing completes the file and its header, so it must come before anything plays it.
    sf_close(file);
    return path;
}

// Qt's audio input alone, keeping the samples in memory.
double bareSourceShare(int seconds) {
    // The same rate, channels and sample format as the parecord runs, so the amount of data is
    // equal.
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    QAudioSource source(QMediaDevices::defaultAudioInput(), format);
    QBuffer memory;
    memory.open(QIODevice::WriteOnly);
    // The device and buffer are set up beforehand; the measured part covers starting, recording
    // and stopping.
    return ownCoreShare([&] {
        source.start(&memory);
        runEventLoopFor(seconds);
        source.stop();
    });
}

// Qt's media player alone, without any position reports.
double barePlayerShare(const QString &path) {
    QMediaPlayer player;
    QAudioOutput output;
    player.setAudioOutput(&output);
    return ownCoreShare([&] {
        QEventLoop loop;
        // Connected before the source is set, so the loaded status cannot be missed. Playing
        // begins on that status, and the end of the media leaves the loop.
        QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &loop,
                         [&](QMediaPlayer::MediaStatus status) {
                             if (status == QMediaPlayer::LoadedMedia)
                                 player.play();
                             else if (status == QMediaPlayer::EndOfMedia)
                                 loop.quit();
                         });
        player.setSource(QUrl::fromLocalFile(path));
        loop.exec();
    });
}

// Turns a fraction into text with two decimals: 0.0123 becomes "1.23 %".
QString percent(double share) {
    return QString::number(share * 100, 'f', 2) + u" %";
}

void report(QTextStream &out, const char *work, double ours,
            const QList<std::pair<QString, double>> &references) {
    out << work << ": Orvalin " << percent(ours) << " of a core" << Qt::endl;
    // Each reference gets its own share and the ratio to it: 0.02 against 0.01 prints 2.00. A
    // share of zero prints 0 instead of dividing by it.
    for (const auto &[name, share] : references)
        out << "    " << name << ' ' << percent(share)
            << ", Orvalin / this = " << QString::number(share > 0 ? ours / share : 0, 'f', 2)
            << Qt::endl;
}
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 60;
    QTemporaryDir scratch;
    QTextStream out(stdout);
    // Set before the provider is made, so what is written below the home folder from then on lands
    // in the temporary one.
    qputenv("HOME", QFile::encodeName(scratch.path()));
    const auto scratchFile = [&scratch](const char *name) -> QString {
        return QDir(scratch.path()).filePath(QString::fromLatin1(name));
    };

    AudioProvider audio(std::make_shared<MicrophoneRecorder>(), std::make_shared<QtAudioPlayer>());
    // A screen re-reads the state after every announcement.
    qint64 observed = 0;
    // Stands in for a screen: the cost of reading the state after each announcement is part of the
    // measured share.
    QObject::connect(&audio, &AudioProvider::changed,
                     [&] { observed += audio.position() + audio.duration() + audio.isPlaying(); });

    // Starting and stopping are inside the measured part, as they are for the references.
    const double recording = ownCoreShare([&] {
        QCoro::waitFor(audio.startRecording());
        runEventLoopFor(seconds);
        QCoro::waitFor(audio.stopRecording());
    });
    const QStringList recordWav{QStringLiteral("--file-format=wav"), QStringLiteral("--rate=44100"),
                                QStringLiteral("--channels=2"), QStringLiteral("--format=s16le")};
    // The references run one after another, once our own recording has ended, so they do not
    // compete with it or with each other.
    report(out, "recording", recording,
           {{QStringLiteral("parecord"),
             toolCoreShare(QStringLiteral("parecord"),
                           recordWav + QStringList{scratchFile("a.wav")}, seconds)},
            {QStringLiteral("parecord at Qt's 50 ms latency"),
             toolCoreShare(
                 QStringLiteral("parecord"),
                 recordWav + QStringList{QStringLiteral("--latency-msec=50"), scratchFile("b.wav")},
                 seconds)},
            {QStringLiteral("QAudioSource alone"), bareSourceShare(seconds)}});

    // Our player and both references play this same file, as long as the recording was.
    const QString tone = writeTone(scratchFile("tone.wav"), seconds);
    const double playing = ownCoreShare([&] {
        QCoro::waitFor(audio.playFile(tone));
        // Playing ends when the announced state falls back to not playing.
        QEventLoop loop;
        // Playback may or may not have been announced by now, so the current state is the starting
        // point.
        bool started = audio.isPlaying();
        QObject::connect(&audio, &AudioProvider::changed, &loop, [&] {
            // An announcement made before playback begins also reads as not playing. Only a fall
            // after a seen start counts: false, true, false quits at the third.
            started = started || audio.isPlaying();
            if (started && !audio.isPlaying())
                loop.quit();
        });
        loop.exec();
    });
    // The limit for paplay is 30 s above the tone's length, so it can end by itself and its whole
    // run is measured.
    report(
        out, "playing", playing,
        {{QStringLiteral("paplay"), toolCoreShare(QStringLiteral("paplay"), {tone}, seconds + 30)},
         {QStringLiteral("QMediaPlayer alone"), barePlayerShare(tone)}});
    audio.dispose();
    // The sum goes into the exit code, which gives the reads in the handler a result that is used.
    return observed < 0 ? 1 : 0;
}
