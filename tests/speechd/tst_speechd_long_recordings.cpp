#include "recording_builder.h"
#include "speechd_process.h"
#include "test_main.h"
#include "transcription_upload.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString testData = u"/usr/share/pocketsphinx/test/data/"_s;
const QString command = testData + u"goforward.raw"_s;
// Where the engine's own tool places the first word's start and the last word's end in the clip.
constexpr double commandStart = 0.46;
constexpr double commandEnd = 2.11;
// The service's recognition worker threads, which share a long recording's pieces.
constexpr int recognitionWorkers = 2;

} // namespace

// Recordings of the length people transcribe (meetings, lectures), made the way the application
// records them.
class TestSpeechdLongRecordings : public QObject {
    Q_OBJECT

    QTemporaryDir m_files;
    std::unique_ptr<SpeechdProcess> m_service;

private slots:
    void initTestCase() {
        m_service = std::make_unique<SpeechdProcess>();
        QVERIFY2(!m_service->url().isEmpty(), m_service->log().constData());
    }

    // Over the old limit of 200 MiB; the speech lands at its place in the recording.
    void recordingOverTwoHundredMiBIsTranscribed() {
        const QString path = m_files.filePath(u"long.wav"_s);
        RecordingBuilder recording(path);
        const QList<double> placed{30.0, 412.5, 800.25, 1201.0, 1250.0};
        for (const double at : placed) {
            QVERIFY(recording.appendSilence(at - recording.seconds()));
            QVERIFY(recording.appendClip(command));
        }
        QVERIFY(recording.appendSilence(5));
        const double seconds = recording.seconds();
        QVERIFY(recording.finish());
        QVERIFY(QFileInfo(path).size() > 200ll * 1024 * 1024);

        const TranscriptionAnswer answer =
            transcribeFile(m_service->url(), path, TranscriptionUpload::Answer::plain);
        QCOMPARE(answer.status, 200);
        QVERIFY(std::abs(answer.json.value(u"duration"_s).toDouble() - seconds) < 0.1);
        const QJsonArray segments = answer.json.value(u"segments"_s).toArray();
        QCOMPARE(segments.size(), placed.size());
        for (qsizetype i = 0; i < placed.size(); ++i) {
            const QJsonValue segment = segments[i];
            QCOMPARE(segment[u"text"_s].toString(), u"go forward ten meters"_s);
            QVERIFY2(std::abs(segment[u"start"_s].toDouble() - (placed[i] + commandStart)) <= 0.1,
                     qPrintable(QString::number(segment[u"start"_s].toDouble())));
            QVERIFY2(std::abs(segment[u"end"_s].toDouble() - (placed[i] + commandEnd)) <= 0.1,
                     qPrintable(QString::number(segment[u"end"_s].toDouble())));
        }
    }

    // People talking over each other never pause, yet the recognizer's memory stays flat.
    void speechWithoutPausesKeepsMemoryFlat() {
        if (!residentMemoryMeasurable)
            QSKIP("Resident memory says nothing under AddressSanitizer");
        const QString path = m_files.filePath(u"crosstalk.wav"_s);
        RecordingBuilder recording(path);
        const QString librivox = testData + u"librivox/sense_and_sensibility_01_austen_64kb-"_s;
        while (recording.seconds() < 600)
            QVERIFY(recording.appendMixed(
                {librivox + u"0870.wav"_s, librivox + u"0880.wav"_s, librivox + u"0920.wav"_s}));
        QVERIFY(recording.finish());

        // Both recognition workers load their model for two short transcriptions at once: the
        // long one is heard by both.
        const QString small = m_files.filePath(u"command.wav"_s);
        RecordingBuilder smallRecording(small);
        QVERIFY(smallRecording.appendClip(command) && smallRecording.finish());
        TranscriptionUpload first(m_service->url(), small, TranscriptionUpload::Answer::plain);
        TranscriptionUpload second(m_service->url(), small, TranscriptionUpload::Answer::plain);
        QVERIFY(first.waitForEnd() && second.waitForEnd());
        QCOMPARE(first.status(), 200);
        QCOMPARE(second.status(), 200);
        QVERIFY(m_service->waitUntilIdle());
        const qint64 loadedKiB = m_service->residentKiB();

        TranscriptionUpload upload(m_service->url(), path, TranscriptionUpload::Answer::streamed);
        qint64 highestKiB = 0;
        QTimer sampling;
        connect(&sampling, &QTimer::timeout, this,
                [&] { highestKiB = std::max(highestKiB, m_service->residentKiB()); });
        sampling.start(200);
        QVERIFY(upload.waitForEnd(900'000));
        sampling.stop();
        QCOMPARE(upload.status(), 200);
        QVERIFY(upload.json().contains(u"text"_s));
        qInfo("resident memory: %lld KiB loaded, %lld KiB at most while transcribing",
              static_cast<long long>(loadedKiB), static_cast<long long>(highestKiB));
        // Each recognition worker hears its pieces with a decoder of its own, each bounded.
        QVERIFY2(highestKiB - loadedKiB <= recognitionWorkers * 64 * 1024,
                 qPrintable(u"rose %1 MiB above the loaded models, over %2 x 64 MiB"_s
                                .arg((highestKiB - loadedKiB) / 1024)
                                .arg(recognitionWorkers)));
    }
};

ORVALIN_TEST_MAIN(TestSpeechdLongRecordings)
#include "tst_speechd_long_recordings.moc"
