#include "recording_wav.h"
#include "services/api_service.h"
#include "speechd_process.h"
#include "task_wait.h"
#include "test_main.h"
#include "word_error_rate.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

const QString testData = u"/usr/share/pocketsphinx/test/data"_s;

struct Clip {
    QString path;
    QString transcript;
};

// The five LibriVox read-speech clips with their transcripts, and "go forward ten meters".
QList<Clip> humanSpeechClips() {
    QList<Clip> clips;
    QFile transcripts(testData + u"/librivox/transcription"_s);
    if (!transcripts.open(QIODevice::ReadOnly))
        return clips;
    // "<s> words </s> (clip-id)"
    static const QRegularExpression line(u"^<s> (.*) </s> \\((.*)\\)$"_s);
    for (const QByteArray &text : transcripts.readAll().split('\n')) {
        const auto match = line.match(QString::fromUtf8(text).trimmed());
        if (match.hasMatch())
            clips.append(
                {testData + u"/librivox/"_s + match.captured(2) + u".wav"_s, match.captured(1)});
    }
    clips.append({testData + u"/goforward.raw"_s, u"go forward ten meters"_s});
    return clips;
}

// What the engine's own command-line tool hears in the original clip.
QString toolTranscript(const QString &path) {
    QProcess tool;
    tool.start(u"pocketsphinx_continuous"_s, {u"-infile"_s, path});
    if (!tool.waitForFinished(300'000))
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput()).simplified();
}

struct ErrorCount {
    qsizetype edits = 0;
    qsizetype words = 0;
    double rate() const { return words ? double(edits) / double(words) : 0.0; }
    void add(const QString &reference, const QString &heard) {
        const QStringList expected = transcriptWords(reference);
        edits += wordEdits(expected, transcriptWords(heard));
        words += expected.size();
    }
};

} // namespace

// Real recordings and real synthesized speech through the app's client and the real service.
class TestSpeechdAccuracy : public QObject {
    Q_OBJECT

    std::unique_ptr<SpeechdProcess> m_service;
    QTemporaryDir m_files;

private slots:
    void initTestCase() {
        m_service = std::make_unique<SpeechdProcess>();
        QVERIFY2(!m_service->url().isEmpty(), m_service->log().constData());
        m_service->serveTheApp();
    }

    // Recordings as the app makes them (44.1 kHz stereo) are heard as well as the engine's own
    // tool hears the original 16 kHz clips: decoding and resampling lose nothing.
    void humanSpeechAsWellAsTheEnginesOwnTool() {
        const QList<Clip> clips = humanSpeechClips();
        QCOMPARE(clips.size(), 6);
        ErrorCount service;
        ErrorCount tool;
        for (const Clip &clip : clips) {
            const QString recording =
                m_files.filePath(QFileInfo(clip.path).completeBaseName() + u".wav"_s);
            QVERIFY2(writeAsRecording(clip.path, recording), qPrintable(clip.path));
            const QString heard = waitForTask(ApiService::transcribe(recording, u"en"_s));
            const QString toolHeard = toolTranscript(clip.path);
            qInfo().noquote() << QFileInfo(clip.path).fileName()
                              << "\n  reference:" << clip.transcript << "\n  service:  " << heard
                              << "\n  tool:     " << toolHeard;
            service.add(clip.transcript, heard);
            tool.add(clip.transcript, toolHeard);
        }
        qInfo("word error rate: service %.3f, pocketsphinx_continuous %.3f (%lld words)",
              service.rate(), tool.rate(), static_cast<long long>(service.words));
        QVERIFY2(tool.words > 0 && tool.rate() < 0.6, "the reference tool did not run properly");
        QVERIFY(std::abs(service.rate() - tool.rate()) <= 0.02);
    }

    // The same speech in every container the service promises to read.
    void everyContainerGivesTheSameWords_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("wideband");
        // Telephone-band audio lacks the upper half of what the 16 kHz model listens to: it is
        // decoded and answered, but its words are not expected to survive.
        QTest::newRow("WAV 8 kHz mono")
            << u"digits.wav"_s << u"audio/x-raw,format=S16LE,rate=8000,channels=1 ! wavenc"_s
            << false;
        QTest::newRow("WAV 48 kHz stereo")
            << u"digits.wav"_s << u"audio/x-raw,format=S16LE,rate=48000,channels=2 ! wavenc"_s
            << true;
        QTest::newRow("WAV 32-bit float")
            << u"digits.wav"_s << u"audio/x-raw,format=F32LE,rate=22050,channels=1 ! wavenc"_s
            << true;
        QTest::newRow("FLAC") << u"digits.flac"_s << u"flacenc"_s << true;
        QTest::newRow("Ogg Vorbis") << u"digits.ogg"_s << u"vorbisenc ! oggmux"_s << true;
        QTest::newRow("MP3") << u"digits.mp3"_s << u"lamemp3enc bitrate=128 ! id3v2mux"_s << true;
    }

    void everyContainerGivesTheSameWords() {
        QFETCH(QString, fileName);
        QFETCH(QString, encoding);
        QFETCH(bool, wideband);
        const QString sentence = u"one two three four five six seven eight nine"_s;
        const QString speech = waitForTask(ApiService::synthesize(sentence, u"default"_s, 1.0));
        const QString upload = m_files.filePath(fileName);
        QFile::remove(upload);
        if (!convertAudio(speech, upload, encoding))
            QSKIP("this machine has no GStreamer encoder for the format");
        const QString heard = waitForTask(ApiService::transcribe(upload, u"en"_s));
        if (!wideband)
            return;
        // Lossy codecs may cost a word.
        QVERIFY2(wordEdits(transcriptWords(sentence), transcriptWords(heard)) <= 1,
                 qPrintable(heard));
    }

    void roundTripThroughTheFirstEnglishVoice_data() {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<int>("allowedEdits");
        // Bounds measured with the engines' own tools (flite -voice slt, then
        // pocketsphinx_continuous): the digits come back whole, and in the fox sentence one word
        // of thirteen is misheard. The service must do no worse than its engines.
        QTest::newRow("digits") << u"one two three four five six seven eight nine"_s << 0;
        QTest::newRow("fox")
            << u"The quick brown fox jumps over the lazy dog near the river bank."_s << 1;
    }

    void roundTripThroughTheFirstEnglishVoice() {
        QFETCH(QString, sentence);
        QFETCH(int, allowedEdits);
        const QString voice = waitForTask(ApiService::listVoices()).value(0);
        QCOMPARE(voice, u"flite-slt"_s);
        const QString speech = waitForTask(ApiService::synthesize(sentence, voice, 1.0));
        const QString heard = waitForTask(ApiService::transcribe(speech, u"en"_s));
        qInfo().noquote() << "heard:" << heard;
        QVERIFY2(wordEdits(transcriptWords(sentence), transcriptWords(heard)) <= allowedEdits,
                 qPrintable(heard));
    }
};

ORVALIN_TEST_MAIN(TestSpeechdAccuracy)
#include "tst_speechd_accuracy.moc"
