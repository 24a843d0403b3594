#include "recording_builder.h"
#include "speechd_process.h"
#include "test_main.h"
#include "transcription_upload.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString testData = u"/usr/share/pocketsphinx/test/data/"_s;

QStringList overlappingReaders() {
    return {testData + u"librivox/sense_and_sensibility_01_austen_64kb-0870.wav"_s,
            testData + u"librivox/sense_and_sensibility_01_austen_64kb-0890.wav"_s,
            testData + u"librivox/sense_and_sensibility_01_austen_64kb-0930.wav"_s};
}

} // namespace

// A client that gives up stops the work on its recording: the worker takes the next job and
// nothing of the upload stays behind.
class TestSpeechdCancel : public QObject {
    Q_OBJECT

    QTemporaryDir m_uploads;
    QTemporaryDir m_files;
    std::unique_ptr<SpeechdProcess> m_service;
    QString m_long;
    QString m_short;

    bool uploadsFolderEmpty() const {
        return QDir(m_uploads.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase() {
        m_service = std::make_unique<SpeechdProcess>(
            SpeechdProcess::Environment{.temporaryFolder = m_uploads.path()});
        QVERIFY2(!m_service->url().isEmpty(), m_service->log().constData());
        // Minutes of people talking over each other: work that lasts far longer than the test.
        m_long = m_files.filePath(u"meeting.wav"_s);
        RecordingBuilder meeting(m_long);
        while (meeting.seconds() < 300)
            QVERIFY(meeting.appendMixed(overlappingReaders()));
        QVERIFY(meeting.finish());
        m_short = m_files.filePath(u"command.wav"_s);
        RecordingBuilder command(m_short);
        QVERIFY(command.appendClip(testData + u"goforward.raw"_s));
        QVERIFY(command.finish());
    }

    void leavingDuringTheWorkFreesTheWorker_data() {
        QTest::addColumn<TranscriptionUpload::Answer>("answer");
        QTest::newRow("plain answer") << TranscriptionUpload::Answer::plain;
        QTest::newRow("streamed answer") << TranscriptionUpload::Answer::streamed;
    }

    void leavingDuringTheWorkFreesTheWorker() {
        QFETCH(TranscriptionUpload::Answer, answer);
        const qsizetype loggedBefore = m_service->transcriptionsLogged();
        // Both workers busy with long recordings: the leaving one has started once its upload
        // is whole (the workers were idle), and the other worker hears one of its pieces or the
        // staying one; the staying one waits for a worker or is at work.
        auto leaving = std::make_unique<TranscriptionUpload>(m_service->url(), m_long, answer);
        QTRY_VERIFY_WITH_TIMEOUT(leaving->uploadComplete(), 60'000);
        auto staying = std::make_unique<TranscriptionUpload>(m_service->url(), m_long,
                                                             TranscriptionUpload::Answer::streamed);
        QTRY_VERIFY_WITH_TIMEOUT(staying->uploadComplete(), 60'000);
        TranscriptionUpload next(m_service->url(), m_short, TranscriptionUpload::Answer::streamed);
        QTRY_VERIFY_WITH_TIMEOUT(next.uploadComplete(), 60'000);
        QVERIFY2(next.lines().isEmpty() && !leaving->ended(), "a worker was free");

        QElapsedTimer sinceLeaving;
        leaving->abort();
        sinceLeaving.start();
        QTRY_VERIFY_WITH_TIMEOUT(!next.lines().isEmpty(), 60'000);
        const qint64 freedAfter = sinceLeaving.elapsed();
        qInfo("the next job started %lld ms after its client left", freedAfter);
        // The abandoned decoder may still be ending its search, so the next job loads a fresh model
        // (about 0.7 s of the bound).
        if (timingMeasurable)
            QVERIFY(freedAfter <= 1500);

        staying->abort();
        QVERIFY(next.waitForEnd());
        QCOMPARE(next.status(), 200);
        QCOMPARE(next.json().value(u"text"_s).toString(), u"go forward ten meters"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->transcriptionsLogged(), loggedBefore + 3, 10'000);
        QVERIFY(uploadsFolderEmpty());
    }

    void leavingDuringTheUploadLeavesNothing() {
        const qsizetype loggedBefore = m_service->transcriptionsLogged();
        TranscriptionUpload leaving(m_service->url(), m_long, TranscriptionUpload::Answer::plain);
        connect(&leaving, &TranscriptionUpload::uploadProgress, &leaving,
                [&leaving](qint64 sent, qint64 total) {
                    if (total > 0 && sent > total / 4 && sent < total)
                        leaving.abort();
                });
        QVERIFY(leaving.waitForEnd());
        QVERIFY(!leaving.uploadComplete());
        QTRY_COMPARE_WITH_TIMEOUT(m_service->transcriptionsLogged(), loggedBefore + 1, 10'000);
        QVERIFY(m_service->log().trimmed().split('\n').last().contains(" 0 0 "));
        QVERIFY(uploadsFolderEmpty());

        const TranscriptionAnswer next =
            transcribeFile(m_service->url(), m_short, TranscriptionUpload::Answer::plain);
        QCOMPARE(next.status, 200);
    }
};

ORVALIN_TEST_MAIN(TestSpeechdCancel)
#include "tst_speechd_cancel.moc"
