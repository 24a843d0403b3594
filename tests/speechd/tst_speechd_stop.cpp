/*
 * Sends the service SIGTERM while it has work and checks what each client receives and how soon
 * the process exits. One test stops it amid a burst of short requests, the other during two long
 * transcriptions, one plain and one streamed. The two recordings are made once and shared, but
 * each test starts a service of its own, because it ends by stopping it.
 */
#include "raw_http.h"
#include "recording_builder.h"
#include "speechd_process.h"
#include "test_main.h"
#include "transcription_upload.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString testData = u"/usr/share/pocketsphinx/test/data/"_s;

// The boundary here must match the one in the Content-Type passed below: each part opens with two
// dashes and the boundary, and two more dashes after it close the body. The language part precedes
// the audio.
QByteArray transcriptionRequest(const QByteArray &audio) {
    const QByteArray body =
        "--b0undary\r\nContent-Disposition: form-data; name=\"language\"\r\n\r\n"
        "en\r\n--b0undary\r\nContent-Disposition: form-data; name=\"audio\";"
        " filename=\"clip.wav\"\r\nContent-Type: audio/wav\r\n\r\n"
        + audio + "\r\n--b0undary--\r\n";
    return rawRequestBytes("POST", "/api/transcribe", "multipart/form-data; boundary=b0undary",
                           body);
}

// The exact text is compared as well as the status, so a 503 given for another reason does not
// count as the stopping answer.
bool isStoppingAnswer(const RawAnswer &answer) {
    return answer.status == 503 && isErrorBody(answer)
           && QJsonDocument::fromJson(answer.body)[u"error"_s].toString()
                  == u"The service is stopping."_s;
}

// One request on a connection of its own, sent at once; the answer is read as it comes.
struct PendingRequest {
    // Held by pointer because a QTcpSocket can be neither copied nor moved.
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    QByteArray received;
    bool closed = false;

    RawAnswer answer() const { return parseAnswer(received, closed); }
};

} // namespace

// SIGTERM as systemd sends it: every client is told something complete, and the service is gone
// within 15 s.
class TestSpeechdStop : public QObject {
    Q_OBJECT

    QTemporaryDir m_files;
    QString m_short;
    QString m_long;

private slots:
    void initTestCase() {
        m_short = m_files.filePath(u"command.wav"_s);
        RecordingBuilder command(m_short);
        QVERIFY(command.appendClip(testData + u"goforward.raw"_s));
        QVERIFY(command.finish());
        m_long = m_files.filePath(u"lecture.wav"_s);
        RecordingBuilder lecture(m_long);
        const QString reading =
            testData + u"librivox/sense_and_sensibility_01_austen_64kb-0880.wav"_s;
        // The length is tested before each append, so the recording ends at 600 s or somewhat
        // over, never under.
        while (lecture.seconds() < 600)
            QVERIFY(lecture.appendMixed({reading, testData + u"goforward.raw"_s}));
        QVERIFY(lecture.finish());
    }

    void burstOfShortJobsIsAnsweredInFull() {
        SpeechdProcess service;
        QVERIFY2(!service.url().isEmpty(), service.log().constData());
        QFile audio(m_short);
        QVERIFY(audio.open(QIODevice::ReadOnly));
        const QByteArray request = transcriptionRequest(audio.readAll());

        // Sized once and not grown afterwards: the handlers below keep references to the elements,
        // which a reallocation would leave dangling.
        std::vector<PendingRequest> requests(12);
        for (PendingRequest &pending : requests) {
            QTcpSocket &socket = *pending.socket;
            connect(&socket, &QTcpSocket::readyRead, &socket,
                    [&pending] { pending.received += pending.socket->readAll(); });
            connect(&socket, &QTcpSocket::disconnected, &socket,
                    [&pending] { pending.closed = true; });
            socket.connectToHost(QHostAddress::LocalHost, service.port());
            QVERIFY(socket.waitForConnected(10'000));
            socket.write(request);
        }
        // Stopped once the first answer is out, with the rest queued or at work.
        QTRY_VERIFY_WITH_TIMEOUT(std::ranges::any_of(requests,
                                                     [](const PendingRequest &pending) {
                                                         // A status of 0 is taken to mean that no answer has
                                                         // been read yet.
                                                         return pending.answer().status != 0;
                                                     }),
                                 60'000);
        service.terminate();
        QVERIFY(service.waitForCleanExit(15'000));
        // The process can be gone before this side has read its last bytes. The wait runs the
        // event loop, so the readyRead and disconnected handlers can still collect them.
        QTRY_VERIFY_WITH_TIMEOUT(std::ranges::all_of(requests,
                                                     [](const PendingRequest &pending) {
                                                         return pending.closed
                                                                || pending.answer().status != 0;
                                                     }),
                                 10'000);
        for (const PendingRequest &pending : requests) {
            const RawAnswer answer = pending.answer();
            // A connection closed without an answer satisfies the wait above but fails here, being
            // neither a 200 nor the stopping answer.
            QVERIFY2(answer.status == 200 || isStoppingAnswer(answer),
                     pending.received.constData());
            if (answer.status == 200)
                QCOMPARE(QJsonDocument::fromJson(answer.body)[u"text"_s].toString(),
                         u"go forward ten meters"_s);
        }
    }

    void longJobsAreCancelledWithin15Seconds() {
        SpeechdProcess service;
        QVERIFY2(!service.url().isEmpty(), service.log().constData());
        TranscriptionUpload plain(service.url(), m_long, TranscriptionUpload::Answer::plain);
        TranscriptionUpload streamed(service.url(), m_long, TranscriptionUpload::Answer::streamed);
        // The second job may wait for the piece of the first that the other worker is hearing.
        QTRY_VERIFY_WITH_TIMEOUT(plain.uploadComplete() && !streamed.lines().isEmpty(), 180'000);

        QElapsedTimer stopping;
        service.terminate();
        stopping.start();
        // Without this wait the late request could arrive before the service has acted on the
        // signal and be handled as ordinary work.
        QTRY_VERIFY_WITH_TIMEOUT(service.log().contains("stopping"), 5'000);
        // Still answering while it winds down: new work is refused.
        const RawAnswer late = rawRequest(service.url() + u"/api/transcribe"_s, "POST",
                                          "multipart/form-data; boundary=b0undary", {});
        QVERIFY2(isStoppingAnswer(late), late.body.constData());

        // These waits are longer than the 15 s limit, so a stop that takes 17 s still gets its
        // time printed before the check on it fails.
        QVERIFY(plain.waitForEnd(20'000) && streamed.waitForEnd(20'000));
        QVERIFY(service.waitForCleanExit(20'000));
        const qint64 stoppedAfter = stopping.elapsed();
        qInfo("stopped %lld ms after SIGTERM", stoppedAfter);
        QVERIFY(stoppedAfter < 15'000);

        QCOMPARE(plain.status(), 503);
        QCOMPARE(plain.json().value(u"error"_s).toString(), u"The service is stopping."_s);
        // The streamed answer had already sent lines before SIGTERM, so its 200 could no longer
        // change and the error has to come as its last line. The plain one could still be answered
        // with a 503.
        QCOMPARE(streamed.status(), 200);
        QCOMPARE(streamed.lines().last().keys(), QStringList{u"error"_s});
        // The closing newline shows that the error line was sent whole and not cut off by the
        // exit.
        QVERIFY(streamed.body().endsWith('\n'));
    }
};

ORVALIN_TEST_MAIN(TestSpeechdStop)
#include "tst_speechd_stop.moc"
