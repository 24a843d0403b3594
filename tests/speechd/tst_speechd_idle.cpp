#include "recording_builder.h"
#include "speechd_process.h"
#include "test_main.h"
#include "transcription_upload.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The speech model is loaded on first use and released after a time without work (shortened
// here by the service's option), so an idle service stays small.
class TestSpeechdIdle : public QObject {
    Q_OBJECT

    QTemporaryDir m_files;

private slots:
    void modelIsLoadedOnFirstUseAndReleasedWhenIdle() {
        SpeechdProcess service(SpeechdProcess::Environment{.idleReleaseSeconds = 3});
        QVERIFY2(!service.url().isEmpty(), service.log().constData());
        const QString command = m_files.filePath(u"command.wav"_s);
        RecordingBuilder recording(command);
        QVERIFY(recording.appendClip(u"/usr/share/pocketsphinx/test/data/goforward.raw"_s));
        QVERIFY(recording.finish());

        QVERIFY(service.waitUntilIdle());
        const qint64 beforeFirstUse = service.residentKiB();
        const auto transcribe = [&] {
            const TranscriptionAnswer answer =
                transcribeFile(service.url(), command, TranscriptionUpload::Answer::plain);
            return answer.status == 200
                   && answer.json.value(u"text"_s).toString() == u"go forward ten meters"_s;
        };
        QVERIFY(transcribe());
        if (!residentMemoryMeasurable) {
            // The release comes 3 s after the work; here only the reload after it is checked.
            QTest::qWait(4000);
            QVERIFY(transcribe());
            return;
        }
        const qint64 loaded = service.residentKiB();
        // The model alone is tens of MiB; it is released 3 s after the last work.
        QVERIFY2(loaded - beforeFirstUse > 16 * 1024, qPrintable(QString::number(loaded)));
        QTRY_VERIFY_WITH_TIMEOUT(service.residentKiB() - beforeFirstUse < 16 * 1024, 30'000);
        qInfo("resident memory: %lld KiB before first use, %lld KiB loaded, %lld KiB released",
              static_cast<long long>(beforeFirstUse), static_cast<long long>(loaded),
              static_cast<long long>(service.residentKiB()));
        // And loaded again for the next request.
        QVERIFY(transcribe());
    }
};

ORVALIN_TEST_MAIN(TestSpeechdIdle)
#include "tst_speechd_idle.moc"
