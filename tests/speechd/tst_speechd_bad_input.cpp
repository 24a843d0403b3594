#include "raw_http.h"
#include "recording_wav.h"
#include "services/api_exception.h"
#include "services/api_service.h"
#include "speechd_process.h"
#include "task_wait.h"
#include "test_main.h"
#include "transcription_upload.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 uploadLimit = 4ll * 1024 * 1024 * 1024;

QByteArray form(const QByteArray &parts) {
    return parts + "--b0undary--\r\n";
}

QByteArray languagePart(const QByteArray &language) {
    return "--b0undary\r\ncontent-disposition: form-data; name=\"language\"\r\n\r\n" + language
           + "\r\n";
}

QByteArray audioPart(const QByteArray &bytes) {
    return "--b0undary\r\ncontent-type: application/octet-stream\r\n"
           "content-disposition: form-data; name=\"audio\"; filename=\"clip.wav\"\r\n\r\n"
           + bytes + "\r\n";
}

// A raw connection that says what it wants and stops, as a broken or hostile client would.
std::unique_ptr<QTcpSocket> connectRaw(quint16 port, const QByteArray &sent = {}) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(u"127.0.0.1"_s, port);
    if (!socket->waitForConnected(5000))
        return nullptr;
    if (!sent.isEmpty()) {
        socket->write(sent);
        socket->waitForBytesWritten(5000);
    }
    return socket;
}

// A mono 16-bit PCM WAV file around the given sample bytes.
QByteArray monoWav(quint32 sampleRate, const QByteArray &samples) {
    const auto le32 = [](quint32 v) {
        const char bytes[] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        return QByteArray(bytes, 4);
    };
    return "RIFF" + le32(36 + quint32(samples.size())) + "WAVEfmt " + le32(16)
           + QByteArray("\x01\x00\x01\x00", 4) + le32(sampleRate) + le32(sampleRate * 2)
           + QByteArray("\x02\x00\x10\x00", 4) + "data" + le32(quint32(samples.size())) + samples;
}

// A third of a second of silence, 16 kHz mono 16-bit: small and decodable.
QByteArray silentWav() {
    return monoWav(16000, QByteArray(16000 / 3 * 2, '\0'));
}

} // namespace

// What the service does with broken, hostile or oversized input: a precise error, no growth in
// memory, and /health still answering.
class TestSpeechdBadInput : public QObject {
    Q_OBJECT

    std::unique_ptr<SpeechdProcess> m_service;
    QTemporaryDir m_files;

    qint64 healthMilliseconds() {
        QElapsedTimer timer;
        timer.start();
        const RawAnswer answer = rawRequest(m_service->url() + u"/health"_s, "GET");
        return answer.status == 200 ? timer.elapsed() : -1;
    }

    // The middle of several probes: one slow scheduling moment on a busy machine is not the
    // service's doing.
    qint64 typicalHealthMilliseconds() {
        std::vector<qint64> times;
        for (int i = 0; i < 5; ++i)
            times.push_back(healthMilliseconds());
        std::ranges::sort(times);
        return times.front() < 0 ? -1 : times[times.size() / 2];
    }

private slots:
    void initTestCase() {
        m_service = std::make_unique<SpeechdProcess>();
        QVERIFY2(!m_service->url().isEmpty(), m_service->log().constData());
        m_service->serveTheApp();
    }

    void brokenUploadsGetAClearError_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const QByteArray multipart = "multipart/form-data; boundary=b0undary";
        QByteArray noise(64 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919) % 251);
        QTest::newRow("truncated in the middle of the audio")
            << multipart << QByteArray(languagePart("en") + audioPart(noise)).chopped(30000) << 400;
        QTest::newRow("no audio part") << multipart << form(languagePart("en")) << 400;
        QTest::newRow("two audio parts")
            << multipart << form(languagePart("en") + audioPart("RIFF") + audioPart("RIFF")) << 400;
        QTest::newRow("non-audio bytes")
            << multipart << form(languagePart("en") + audioPart(noise)) << 415;
        QTest::newRow("empty audio part")
            << multipart << form(languagePart("en") + audioPart({})) << 415;
        // 64 KiB at 1 Hz would be 9 hours of sound once brought to the recognizer's rate.
        QTest::newRow("WAV sampled at 1 Hz")
            << multipart << form(languagePart("en") + audioPart(monoWav(1, noise))) << 415;
        QTest::newRow("WAV sampled at 7999 Hz")
            << multipart << form(languagePart("en") + audioPart(monoWav(7999, noise))) << 415;
        QTest::newRow("empty body") << multipart << QByteArray() << 400;
        QTest::newRow("no boundary")
            << QByteArray("multipart/form-data") << form(languagePart("en")) << 400;
        QTest::newRow("no content type") << QByteArray() << form(languagePart("en")) << 400;
        QTest::newRow("language field of 2 KiB")
            << multipart << form(languagePart(QByteArray(2048, 'e')) + audioPart("RIFF")) << 400;
    }

    void brokenUploadsGetAClearError() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const RawAnswer answer =
            rawRequest(m_service->url() + u"/api/transcribe"_s, "POST", contentType, body);
        QCOMPARE(answer.status, status);
        QVERIFY2(isErrorBody(answer), answer.body.constData());
    }

    void emptySynthesisBody() {
        const RawAnswer answer =
            rawRequest(m_service->url() + u"/api/synthesize"_s, "POST", "application/json", {});
        QCOMPARE(answer.status, 400);
        QVERIFY(isErrorBody(answer));
    }

    void oversizedJsonIsRefusedUnread() {
        const QByteArray huge = "{\"text\":\"" + QByteArray(2 * 1024 * 1024, 'a') + "\"}";
        const RawAnswer answer =
            rawRequest(m_service->url() + u"/api/synthesize"_s, "POST", "application/json", huge);
        QCOMPARE(answer.status, 413);
        QVERIFY(isErrorBody(answer));
    }

    // A client's packets may end anywhere in the form; the service reads each piece as it
    // comes, and a part's head arriving before its value must not lose the value.
    void formArrivingInPiecesIsReadWhole_data() {
        QTest::addColumn<QByteArrayList>("cutsAfter");
        QTest::newRow("language value in a later piece") << QByteArrayList{"\"language\"\r\n\r\n"};
        QTest::newRow("language value cut in two") << QByteArrayList{"\r\n\r\ne"};
        QTest::newRow("every part head alone")
            << QByteArrayList{"\"language\"\r\n\r\n", "\"clip.wav\"\r\n\r\n"};
    }

    void formArrivingInPiecesIsReadWhole() {
        QFETCH(QByteArrayList, cutsAfter);
        const QByteArray body = form(languagePart("en") + audioPart(silentWav()));
        const QByteArray head = "POST /api/transcribe HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Connection: close\r\n"
                                "Content-Type: multipart/form-data; boundary=b0undary\r\n"
                                "Content-Length: "
                                + QByteArray::number(body.size()) + "\r\n\r\n";
        auto socket = connectRaw(m_service->port(), head);
        QVERIFY(socket);
        qsizetype sent = 0;
        for (const QByteArray &cut : std::as_const(cutsAfter)) {
            const qsizetype end = body.indexOf(cut, sent) + cut.size();
            QVERIFY(end > sent);
            socket->write(body.mid(sent, end - sent));
            QVERIFY(socket->waitForBytesWritten(5000));
            sent = end;
            // Gives the service the moment to read this piece on its own.
            QTest::qWait(300);
        }
        socket->write(body.mid(sent));
        QVERIFY(socket->waitForBytesWritten(5000));
        while (socket->state() == QAbstractSocket::ConnectedState)
            QVERIFY(socket->waitForReadyRead(60000)
                    || socket->state() != QAbstractSocket::ConnectedState);
        const QByteArray answer = socket->readAll();
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
        // The body is a transcript: a JSON object with its text (and times).
        const qsizetype bodyStart = answer.indexOf("\r\n\r\n") + 4;
        QVERIFY2(QJsonDocument::fromJson(answer.mid(bodyStart))[u"text"_s].isString(),
                 answer.constData());
    }

    void textLimitCountsCharactersNotBytes() {
        // 20 001 two-byte characters: over the limit of 20 000 characters.
        const QString text = QString(20'001, QChar(0x00e9));
        try {
            waitForTask(ApiService::synthesize(text, u"default"_s, 1.0));
            QFAIL("a text over the limit was accepted");
        } catch (const ApiException &error) {
            QCOMPARE(error.message(), u"TTS failed (413)"_s);
            QVERIFY(isErrorBody(error.body().toUtf8()));
        }
    }

    // The upload streams to a file: the service's memory does not grow with it. At the limit it is
    // stored whole (then found not to be audio); one byte over, it is refused.
    void largestUploadsWithoutGrowingInMemory_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("message");
        QTest::newRow("4 GiB, stored") << uploadLimit << u"STT failed (415)"_s;
        QTest::newRow("one byte over the limit") << uploadLimit + 1 << u"STT failed (413)"_s;
    }

    void largestUploadsWithoutGrowingInMemory() {
        QFETCH(qint64, size);
        QFETCH(QString, message);
        const QString path = m_files.filePath(u"huge.wav"_s);
        QFile huge(path);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(size));
        huge.close();
        // A small upload of the same kind first: GStreamer loads its plugins once, on first use,
        // and that is not what is measured here.
        const QString small = m_files.filePath(u"small.wav"_s);
        QFile smallFile(small);
        QVERIFY(smallFile.open(QIODevice::WriteOnly) && smallFile.resize(64 * 1024));
        smallFile.close();
        QVERIFY_THROWS_EXCEPTION(ApiException, waitForTask(ApiService::transcribe(small, u"en"_s)));
        // After each transcription the worker loads a fresh decoder; idle is when that is done.
        QVERIFY(m_service->waitUntilIdle());
        const qint64 idle = m_service->residentKiB();
        m_service->resetPeak();
        try {
            waitForTask(ApiService::transcribe(path, u"en"_s));
            QFAIL("a file of zeros was transcribed");
        } catch (const ApiException &error) {
            QCOMPARE(error.message(), message);
            QVERIFY(isErrorBody(error.body().toUtf8()));
        }
        const qint64 growthKiB = m_service->peakResidentKiB() - idle;
        qInfo("peak memory above idle: %lld KiB", static_cast<long long>(growthKiB));
        QVERIFY(growthKiB < 32 * 1024);
        QVERIFY(waitForTask(ApiService::checkSttHealth()));
    }

    void clientsThatStopHalfWay() {
        // Declares more than it sends, then goes away; the service stays healthy.
        const QByteArray head = "POST /api/transcribe HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: multipart/form-data; boundary=b0undary\r\n"
                                "Content-Length: 100000\r\n\r\n";
        for (int i = 0; i < 5; ++i) {
            auto socket = connectRaw(m_service->port(), head + languagePart("en"));
            QVERIFY(socket);
            socket->abort();
        }
        QVERIFY(waitForTask(ApiService::checkSttHealth()));
    }

    void hundredIdleConnectionsLeaveHealthAnswering() {
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 100; ++i) {
            idle.push_back(connectRaw(m_service->port()));
            QVERIFY(idle.back());
        }
        QVERIFY(waitForTask(ApiService::checkSttHealth()));
        QVERIFY(waitForTask(ApiService::checkTtsHealth()));
        const qint64 ms = typicalHealthMilliseconds();
        QVERIFY2(ms >= 0 && ms < 100, qPrintable(QString::number(ms)));
        for (const auto &socket : idle)
            QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
    }

    // About two minutes of real speech, so that the recogniser is busy for many seconds on any
    // machine (a steady tone is dismissed as silence almost at once).
    QString writeLongSpeech() {
        QFile clip(u"/usr/share/pocketsphinx/test/data/goforward.raw"_s);
        if (!clip.open(QIODevice::ReadOnly))
            qFatal("Cannot read %s", qPrintable(clip.fileName()));
        const QByteArray samples = clip.readAll().repeated(40);
        QFile raw(m_files.filePath(u"long.raw"_s));
        if (!raw.open(QIODevice::WriteOnly) || raw.write(samples) != samples.size())
            qFatal("Cannot write %s", qPrintable(raw.fileName()));
        raw.close();
        const QString wav = m_files.filePath(u"long.wav"_s);
        if (!writeAsRecording(raw.fileName(), wav))
            qFatal("Cannot convert %s", qPrintable(raw.fileName()));
        return wav;
    }

    void healthAnswersQuicklyDuringALongTranscription() {
        const QString longSpeech = writeLongSpeech();
        TranscriptionUpload running(m_service->url(), longSpeech,
                                    TranscriptionUpload::Answer::streamed);
        // The first line comes once a worker has started on it.
        QTRY_VERIFY_WITH_TIMEOUT(!running.lines().isEmpty(), 60'000);
        const qint64 ms = typicalHealthMilliseconds();
        QVERIFY2(ms >= 0 && ms < 100, qPrintable(QString::number(ms)));
        QVERIFY(!running.ended());
        QVERIFY(running.waitForEnd());
        QCOMPARE(running.status(), 200);
    }

    void idleConnectionIsClosedAfterThirtySeconds() {
        auto socket = connectRaw(m_service->port(), "GET /health HTTP/1.1\r\nHost: x");
        QVERIFY(socket);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(socket->waitForDisconnected(45'000));
        QVERIFY2(timer.elapsed() > 25'000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(waitForTask(ApiService::checkSttHealth()));
    }
};

ORVALIN_TEST_MAIN(TestSpeechdBadInput)
#include "tst_speechd_bad_input.moc"
