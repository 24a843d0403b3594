// Ten minutes of a user's round trips through the whole application against the real local
// service: probe both services, synthesize, play the result to the end, transcribe it back.
// Every 10 s it samples resident memory and open files of both processes; at the end it prints
// how much each grew after the first minute. Run under scripts/with-test-services (it plays to
// PulseAudio) with the duration in seconds as the only argument (default 600).
#include "app/orvalin_app.h"
#include "app_window.h"
#include "host/plugins/preference_store_plugin.h"
#include "process_sample.h"
#include "provided_instance.h"
#include "providers/audio_provider.h"
#include "scripted_file_dialog.h"
#include "speechd_process.h"
#include "test_main.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QQuickItem>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

struct Sample {
    qint64 second;
    ProcessSample app;
    ProcessSample service;
};

const QStringList sentences{
    u"The quick brown fox jumps over the lazy dog."_s,
    u"Please call me back at nine thirty tomorrow morning."_s,
    u"One two three four five six seven eight nine ten."_s,
};

void writePreferences(const QString &serviceUrl) {
    QSettings file(IniPreferenceStore::defaultFilePath(), QSettings::IniFormat);
    file.setValue(u"sttUrl"_s, serviceUrl);
    file.setValue(u"ttsUrl"_s, serviceUrl);
}

// Fails the run with what was being waited for, rather than measuring a stuck application.
void waitFor(const std::function<bool()> &done, const char *what, int timeoutMs = 60000) {
    if (!QTest::qWaitFor(done, timeoutMs))
        qFatal("Soak stopped: %s did not happen within %d ms", what, timeoutMs);
}

class Soak {
public:
    Soak(AppWindow &window, std::shared_ptr<ScriptedFileDialog> dialog)
        : m_window(window)
        , m_dialog(std::move(dialog)) {}

    void probe() {
        // The home screen does not scroll: a plain click.
        AppWindow::click(m_window.item(u"refreshButton"_s));
        if (!QTest::qWaitFor([this] { return statusText() == u"STT: Online  •  TTS: Online"_s; },
                             60000))
            qFatal("Soak stopped: the services are not both online: %s", qPrintable(statusText()));
    }

    QString synthesizeAndPlay(const QString &text) {
        if (!m_window.openScreen(u"/tts"_s))
            qFatal("Soak stopped: the text-to-speech screen did not open");
        QQuickItem *input = m_window.item(u"ttsInput"_s);
        input->property("textArea").value<QQuickItem *>()->setProperty("text", text);
        m_window.tap(u"generateButton"_s);
        waitFor([this] { return m_window.isShown(u"playbackCard"_s); }, "the synthesized audio");
        AudioProvider *audio = m_window.app()->audio();
        m_window.tap(u"playPauseButton"_s);
        waitFor([audio] { return audio->isPlaying(); }, "playback start");
        waitFor([audio] { return !audio->isPlaying(); }, "playback end");
        const QString path = newestSpeechFile();
        if (!m_window.back())
            qFatal("Soak stopped: could not return home from text to speech");
        return path;
    }

    void transcribe(const QString &path) {
        if (!m_window.openScreen(u"/stt"_s))
            qFatal("Soak stopped: the speech-to-text screen did not open");
        m_dialog->answer = path;
        m_window.tap(u"uploadButton"_s);
        waitFor([this] { return m_window.isShown(u"transcribeButton"_s); }, "the chosen file");
        m_window.tap(u"transcribeButton"_s);
        waitFor([this] { return !m_window.text(u"transcriptText"_s).isEmpty(); }, "a transcript");
        if (!m_window.back())
            qFatal("Soak stopped: could not return home from speech to text");
    }

private:
    QString statusText() const { return m_window.text(u"statusText"_s); }

    static QString newestSpeechFile() {
        const QDir documents(QDir::home().filePath(u"Documents"_s));
        const QStringList files = documents.entryList({u"tts_*.wav"_s}, QDir::Files, QDir::Time);
        if (files.isEmpty())
            qFatal("Soak stopped: no synthesized file in %s", qPrintable(documents.path()));
        return documents.filePath(files.first());
    }

    AppWindow &m_window;
    std::shared_ptr<ScriptedFileDialog> m_dialog;
};

double growthPercent(qint64 from, qint64 to) {
    return from > 0 ? 100.0 * double(to - from) / double(from) : 0.0;
}

// The highest reading of each process within one minute of the run.
struct MinutePeak {
    qint64 appKiB = 0;
    int appFiles = 0;
    qint64 serviceKiB = 0;
    int serviceFiles = 0;
};

QMap<qint64, MinutePeak> peaksByMinute(const QList<Sample> &samples) {
    QMap<qint64, MinutePeak> peaks;
    for (const Sample &s : samples) {
        MinutePeak &peak = peaks[s.second / 60];
        peak.appKiB = std::max(peak.appKiB, s.app.residentKiB);
        peak.appFiles = std::max(peak.appFiles, s.app.openFiles);
        peak.serviceKiB = std::max(peak.serviceKiB, s.service.residentKiB);
        peak.serviceFiles = std::max(peak.serviceFiles, s.service.openFiles);
    }
    return peaks;
}

// The service frees its speech decoder after each transcription and loads a fresh one, so its
// memory is a saw tooth: growth compares each minute's peak, not single readings.
void report(const QList<Sample> &samples, int rounds) {
    const QMap<qint64, MinutePeak> peaks = peaksByMinute(samples);
    std::printf("\n%d rounds (probe, synthesize, play, transcribe)\n", rounds);
    std::printf("minute  app_peak_kib  app_files  service_peak_kib  service_files\n");
    for (auto it = peaks.cbegin(); it != peaks.cend(); ++it)
        std::printf("%6lld  %12lld  %9d  %16lld  %13d\n", it.key() + 1, it->appKiB, it->appFiles,
                    it->serviceKiB, it->serviceFiles);
    // The first minute fills caches and loads decoders and voices; the last may be cut short.
    const qint64 lastFull = samples.last().second / 60 - 1;
    if (lastFull < 2) {
        std::printf("Too short to measure growth after the first minute.\n");
        return;
    }
    const MinutePeak &from = peaks[1];
    const MinutePeak &to = peaks[lastFull];
    std::printf("growth from minute 2 to minute %lld (target: at most 5 %%):\n", lastFull + 1);
    std::printf("  application memory %+.1f %%  open files %d -> %d\n",
                growthPercent(from.appKiB, to.appKiB), from.appFiles, to.appFiles);
    std::printf("  service     memory %+.1f %%  open files %d -> %d\n",
                growthPercent(from.serviceKiB, to.serviceKiB), from.serviceFiles, to.serviceFiles);
}

} // namespace

int main(int argc, char **argv) {
    IsolatedHome home;
    QApplication application(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 600;

    SpeechdProcess service;
    if (service.url().isEmpty())
        qFatal("The local speech service did not start");
    writePreferences(service.url());

    auto dialog = std::make_shared<ScriptedFileDialog>();
    AppWindow window(std::make_shared<IniPreferenceStore>(IniPreferenceStore::defaultFilePath()));
    provideInstance<FileOpenDialog>(u"SoakFileOpenDialog"_s, dialog);

    // The first check, with the build's addresses, runs before the preferences have loaded.
    waitFor([&window] { return window.text(u"statusText"_s) != u"Checking services…"_s; },
            "the first service check");
    QList<Sample> samples;
    QElapsedTimer clock;
    clock.start();
    const auto sample = [&] {
        samples.append({clock.elapsed() / 1000,
                        ProcessSample::of(QCoreApplication::applicationPid()),
                        ProcessSample::of(service.processId())});
        const Sample &s = samples.last();
        std::printf("%4llds  app %lld KiB %d files  service %lld KiB %d files\n", s.second,
                    s.app.residentKiB, s.app.openFiles, s.service.residentKiB, s.service.openFiles);
        std::fflush(stdout);
    };
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, sample);
    sample();
    sampler.start(10000);

    Soak soak(window, dialog);
    int rounds = 0;
    while (clock.elapsed() < qint64(seconds) * 1000) {
        soak.probe();
        soak.transcribe(soak.synthesizeAndPlay(sentences.at(rounds % sentences.size())));
        ++rounds;
    }
    sample();
    report(samples, rounds);
    return 0;
}
