/*
 * Measures how a running service copes with ten minutes of speech. The speech is written once and
 * turned into a recording; the client uploads the recording, while the command-line tool reads the
 * speech directly. The recording then serves as background load: each idle figure is taken first,
 * and its busy counterpart while a LongJobs object lives. That order matters, because the object's
 * destructor is what kills the long-running clients.
 */
#include "long_work_bench.h"

#include "bench_timing.h"
#include "recording_builder.h"
#include "services/api_service.h"
#include "speech_clips.h"
#include "task_wait.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <list>

using namespace Qt::StringLiterals;

namespace {

constexpr double lectureSeconds = 600;

struct ClientTimes {
    double total = 0;
    double uploadEnded = 0;
    double firstSegment = 0;
};

// One transcription through the application's client, as the speech-to-text screen runs it.
ClientTimes transcribeWithClient(const QString &serviceUrl, const QString &path) {
    // The base address is shared by the whole client and keeps this value after the function
    // returns.
    ApiService::sttBaseUrl = serviceUrl;
    ClientTimes times;
    QElapsedTimer clock;
    TranscriptionListener listener;
    listener.uploaded = [&](qint64 sent, qint64 total) {
        // Zero stands for not seen yet, so a repeated report of a complete upload leaves the first
        // time in place.
        if (sent == total && times.uploadEnded == 0)
            times.uploadEnded = double(clock.nsecsElapsed()) / 1e9;
    };
    listener.segmentArrived = [&](const TranscriptSegment &) {
        if (times.firstSegment == 0)
            times.firstSegment = double(clock.nsecsElapsed()) / 1e9;
    };
    clock.start();
    // The listener's lambdas refer to times and clock in this frame, so the task must be over
    // before the function returns.
    const auto transcript = waitForTask(ApiService::transcribeTimed(path, u"en"_s, listener));
    times.total = double(clock.nsecsElapsed()) / 1e9;
    if (!transcript || transcript->text.isEmpty())
        qFatal("the client heard nothing in the long recording");
    return times;
}

// Long transcriptions that run until the object goes, when their clients give up.
class LongJobs {
public:
    LongJobs(const QString &url, const QString &path, int count) {
        for (int i = 0; i < count; ++i) {
            // A QProcess can be neither copied nor moved; the list builds each one in place and
            // keeps it there.
            QProcess &client = m_clients.emplace_back();
            client.start(u"curl"_s, {u"-sS"_s, u"-o"_s, u"/dev/null"_s, u"-F"_s, u"language=en"_s,
                                     u"-F"_s, u"audio=@"_s + path, url});
        }
        // Past the upload, into the work.
        QThread::sleep(5);
    }
    ~LongJobs() {
        for (QProcess &client : m_clients) {
            // Killing curl drops its connection; the wait lets the process end before its QProcess
            // is destroyed.
            client.kill();
            client.waitForFinished();
        }
    }

private:
    std::list<QProcess> m_clients;
};

} // namespace

void benchLongWork(const QString &serviceUrl, const QString &workDirectory) {
    const QString speech = workDirectory + u"/lecture16k.wav"_s;
    const QString recording = workDirectory + u"/lecture.wav"_s;
    if (SpeechClips::writeReadSpeech(speech, lectureSeconds).isEmpty())
        qFatal("cannot write the read speech");
    {
        // The block destroys the builder before anything reads the recording.
        RecordingBuilder builder(recording);
        if (!builder.appendClip(speech) || !builder.finish())
            qFatal("cannot write the recording");
    }

    const ClientTimes client = transcribeWithClient(serviceUrl, recording);
    const double tool = BenchTiming::seconds(u"pocketsphinx_continuous"_s, {u"-infile"_s, speech});
    std::printf("ten minutes of speech (44.1 kHz stereo WAV through the application's client):\n");
    std::printf("  service %.1f s, pocketsphinx_continuous on 16 kHz %.1f s: ratio %.2f (target "
                "at most 0.6)\n",
                client.total, tool, client.total / tool);
    // Both times count from the same clock start: an upload that ends at 1.5 s and a segment at
    // 3.7 s give 2.20 s.
    std::printf("  first segment %.2f s after the upload ended (target under 3 s)\n",
                client.firstSegment - client.uploadEnded);

    const QString transcribeUrl = serviceUrl + u"/api/transcribe"_s;
    const QString shortClip = SpeechClips::readSpeech().value(2).path;
    const QStringList shortUpload{
        u"-fsS"_s,        u"-o"_s, u"/dev/null"_s,           u"-F"_s,
        u"language=en"_s, u"-F"_s, u"audio=@"_s + shortClip, transcribeUrl};
    const double shortIdle = BenchTiming::medianSeconds(u"curl"_s, shortUpload);
    double shortBusy = 0;
    {
        // The constructor returns only after its 5 s pause, so the short requests start well after
        // the long one; the end of the block kills its client before the next idle figure is
        // taken.
        LongJobs running(transcribeUrl, recording, 1);
        shortBusy = BenchTiming::medianSeconds(u"curl"_s, shortUpload);
    }
    std::printf("a 5 s clip: %.2f s on an idle service, %.2f s during a long transcription\n",
                shortIdle, shortBusy);

    const QStringList synthesis = QStringList{u"-fsS"_s, u"-o"_s, u"/dev/null"_s}
                                  + BenchTiming::synthesisBody(u"flite-slt"_s)
                                  + QStringList{serviceUrl + u"/api/synthesize"_s};
    const double synthesisIdle = BenchTiming::medianSeconds(u"curl"_s, synthesis);
    double synthesisBusy = 0;
    {
        LongJobs running(transcribeUrl, recording, 2);
        synthesisBusy = BenchTiming::medianSeconds(u"curl"_s, synthesis);
    }
    std::printf("synthesis of 1000 characters: %.2f s idle, %.2f s during two long "
                "transcriptions: ratio %.2f (target at most 1.2)\n",
                synthesisIdle, synthesisBusy, synthesisBusy / synthesisIdle);
}
