// orvalin-speechd beside the engines' own command-line tools on the same input, in one run:
// transcription real-time factor on a 30 s clip (pocketsphinx_continuous), time to synthesize
// 1 000 characters (flite, espeak-ng), peak memory while a 200 MiB upload streams in, and
// resident memory idle, loaded and released; then long work (long_work_bench.h).
#include "bench_timing.h"
#include "long_work_bench.h"
#include "speechd_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <sndfile.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using BenchTiming::medianSeconds;
using BenchTiming::runs;
using BenchTiming::seconds;
using BenchTiming::synthesisBody;
using BenchTiming::thousandCharacters;

// File names are appended directly, so the trailing slash must stay.
const QString librivox = u"/usr/share/pocketsphinx/test/data/librivox/"_s;
constexpr int rate = 16000;
constexpr int clipSeconds = 30;

// 30 s of read speech: the LibriVox test clips one after another, as often as needed.
bool writeSpeechClip(const QString &path) {
    // The samples are copied without conversion, so these files must be 16 kHz mono for the result
    // to last 30 s.
    const QStringList clips{u"sense_and_sensibility_01_austen_64kb-0870.wav"_s,
                            u"sense_and_sensibility_01_austen_64kb-0880.wav"_s,
                            u"sense_and_sensibility_01_austen_64kb-0890.wav"_s,
                            u"sense_and_sensibility_01_austen_64kb-0920.wav"_s,
                            u"sense_and_sensibility_01_austen_64kb-0930.wav"_s};
    SF_INFO outInfo{};
    outInfo.samplerate = rate;
    outInfo.channels = 1;
    outInfo.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *out = sf_open(path.toUtf8().constData(), SFM_WRITE, &outInfo);
    if (!out)
        return false;
    // Counts the frames still to write, 30 * 16000 = 480000; with one channel a frame is a single
    // sample.
    sf_count_t left = sf_count_t(clipSeconds) * rate;
    std::vector<short> samples(4096);
    // The index wraps from 4 back to 0, so the five clips repeat until enough frames are written.
    for (int i = 0; left > 0; i = (i + 1) % int(clips.size())) {
        SF_INFO inInfo{};
        SNDFILE *in = sf_open((librivox + clips[i]).toUtf8().constData(), SFM_READ, &inInfo);
        // A clip that cannot be opened leaves left above zero, which makes the function return
        // false.
        if (!in)
            break;
        sf_count_t count = 0;
        // Each read is capped at what is left, so the last clip is cut off exactly at 30 s; a
        // count of zero means the clip has ended and the next one follows.
        while (left > 0
               && (count = sf_read_short(in, samples.data(), std::min<sf_count_t>(4096, left)))
                      > 0) {
            sf_write_short(out, samples.data(), count);
            left -= count;
        }
        sf_close(in);
    }
    sf_close(out);
    return left == 0;
}

// With -f curl exits non-zero on an HTTP error status, so seconds logs a warning.
QStringList curlPost(const QString &url, const QStringList &data, const QString &output) {
    return QStringList{u"-fsS"_s, u"-o"_s, output} + data + QStringList{url};
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Holds the generated files and removes them when main returns.
    QTemporaryDir dir;
    SpeechdProcess service;
    if (service.url().isEmpty())
        qFatal("orvalin-speechd did not start");

    const QString clip = dir.filePath(u"speech30.wav"_s);
    if (!writeSpeechClip(clip))
        qFatal("cannot build the 30 s clip");
    const QString silence = dir.filePath(u"silence.wav"_s);
    {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE *out = sf_open(silence.toUtf8().constData(), SFM_WRITE, &info);
        // A tenth of a second, 1600 zero samples, leaves the tool almost nothing to decode, so its
        // time on this file stands for its model load.
        std::vector<short> zeros(rate / 10);
        sf_write_short(out, zeros.data(), sf_count_t(zeros.size()));
        sf_close(out);
    }
    const QString transcribeUrl = service.url() + u"/api/transcribe"_s;
    const QStringList upload{u"-F"_s, u"language=en"_s, u"-F"_s, u"audio=@"_s + clip};
    // Warm-up: the first request waits for the service's decoders to load.
    seconds(u"curl"_s, curlPost(transcribeUrl, upload, u"/dev/null"_s));

    const double serviceTime =
        medianSeconds(u"curl"_s, curlPost(transcribeUrl, upload, u"/dev/null"_s));
    const double toolTime = medianSeconds(u"pocketsphinx_continuous"_s, {u"-infile"_s, clip});
    // The tool loads its model on every run; the service has it loaded already.
    const double toolLoad = medianSeconds(u"pocketsphinx_continuous"_s, {u"-infile"_s, silence});
    // The two medians come from separate runs, so noise could make the difference zero or
    // negative; the floor keeps the ratio below finite and positive. With 4.0 s in all and 1.5 s
    // of loading, 2.5 s remain.
    const double toolDecode = std::max(0.001, toolTime - toolLoad);
    std::printf("transcription of a %d s clip (median of %d):\n", clipSeconds, runs);
    // The real-time factor is time over clip length: 6 s for 30 s of speech gives 0.200.
    std::printf("  service                 %6.2f s  RTF %.3f\n", serviceTime,
                serviceTime / clipSeconds);
    std::printf("  pocketsphinx_continuous %6.2f s  RTF %.3f (model load %.2f s)\n", toolTime,
                toolTime / clipSeconds, toolLoad);
    std::printf("  ratio service/tool %.2f; without the tool's model load %.2f\n",
                serviceTime / toolTime, serviceTime / toolDecode);

    const QString text = thousandCharacters();
    const QString synthesizeUrl = service.url() + u"/api/synthesize"_s;
    const QString wav = dir.filePath(u"out.wav"_s);
    // Both sides write their audio to the same file, each run replacing the last, so the cost of
    // saving it is in both figures.
    const double fliteService =
        medianSeconds(u"curl"_s, curlPost(synthesizeUrl, synthesisBody(u"flite-slt"_s), wav));
    const double fliteTool =
        medianSeconds(u"flite"_s, {u"-voice"_s, u"slt"_s, u"-t"_s, text, u"-o"_s, wav});
    const double espeakService =
        medianSeconds(u"curl"_s, curlPost(synthesizeUrl, synthesisBody(u"espeak-en-us"_s), wav));
    const double espeakTool =
        medianSeconds(u"espeak-ng"_s, {u"-v"_s, u"en-us"_s, u"-w"_s, wav, text});
    std::printf("synthesis of 1000 characters (median of %d):\n", runs);
    std::printf("  Flite slt:  service %.2f s, flite %.2f s, ratio %.2f\n", fliteService, fliteTool,
                fliteService / fliteTool);
    std::printf("  espeak-ng:  service %.2f s, espeak-ng %.2f s, ratio %.2f\n", espeakService,
                espeakTool, espeakService / espeakTool);

    const QString huge = dir.filePath(u"huge.bin"_s);
    {
        QFile file(huge);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(200ll * 1024 * 1024))
            qFatal("cannot write the 200 MiB upload");
    }
    // The idle figure and the reset come right before the upload, so that the earlier
    // transcriptions and syntheses do not count towards its peak.
    const qint64 idle = service.residentKiB();
    service.resetPeak();
    // The file holds no audio, so the service may refuse it; without -f curl does not treat that
    // as a failure, and only the memory use matters here.
    seconds(u"curl"_s, {u"-sS"_s, u"-o"_s, u"/dev/null"_s, u"-F"_s, u"language=en"_s, u"-F"_s,
                        u"audio=@"_s + huge, transcribeUrl});
    const qint64 peak = service.peakResidentKiB();
    std::printf("200 MiB upload: idle %lld KiB, peak %lld KiB, %.1f MiB above idle (target "
                "under 32)\n",
                static_cast<long long>(idle), static_cast<long long>(peak),
                double(peak - idle) / 1024.0);

    // Idle memory: a service of its own that releases its model after 5 s without work (5
    // minutes by default), and the first request's extra time once it has.
    SpeechdProcess::Environment releasingSoon;
    releasingSoon.idleReleaseSeconds = 5;
    SpeechdProcess idleService(releasingSoon);
    if (idleService.url().isEmpty())
        qFatal("orvalin-speechd did not start");
    const QString idleUrl = idleService.url() + u"/api/transcribe"_s;
    // The baseline must be read before the first request, since the release is later judged
    // against it.
    idleService.waitUntilIdle();
    const qint64 beforeFirstUse = idleService.residentKiB();
    seconds(u"curl"_s, curlPost(idleUrl, upload, u"/dev/null"_s));
    idleService.waitUntilIdle();
    const qint64 afterTranscription = idleService.residentKiB();
    // This has to follow closely: after 5 s without work the model would be released and the
    // request would no longer be a warm one.
    const double warm = seconds(u"curl"_s, curlPost(idleUrl, upload, u"/dev/null"_s));
    QElapsedTimer releasing;
    releasing.start();
    // The release counts as done within 16 MiB (16 * 1024 KiB) of the baseline, as freed memory
    // need not all return to the system. After 60 s the wait ends anyway, and the figures are
    // printed as they are.
    while (idleService.residentKiB() > beforeFirstUse + 16 * 1024 && releasing.elapsed() < 60'000)
        QThread::msleep(200);
    const qint64 afterRelease = idleService.residentKiB();
    const double cold = seconds(u"curl"_s, curlPost(idleUrl, upload, u"/dev/null"_s));
    std::printf("resident memory: before first use %lld KiB, after a transcription %lld KiB, "
                "after the release %lld KiB (target under 40 MiB)\n",
                static_cast<long long>(beforeFirstUse), static_cast<long long>(afterTranscription),
                static_cast<long long>(afterRelease));
    std::printf("first transcription after a release %.2f s, with the model loaded %.2f s: "
                "%.2f s extra, ratio %.2f\n",
                cold, warm, cold - warm, cold / warm);

    // The first service is still running, and dir keeps the long recordings until the end.
    benchLongWork(service.url(), dir.path());
    return 0;
}
