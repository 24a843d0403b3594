#include "health_probes.h"
#include "raw_http.h"
#include "recording_wav.h"
#include "request_flood.h"
#include "speechd_process.h"
#include "test_main.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QByteArray multipartType = "multipart/form-data; boundary=b0undary";

QByteArray fieldPart(const QByteArray &name, const QByteArray &value) {
    return "--b0undary\r\ncontent-disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value
           + "\r\n";
}

QByteArray filePart(const QByteArray &name, const QByteArray &fileName, const QByteArray &bytes) {
    return "--b0undary\r\ncontent-type: application/octet-stream\r\ncontent-disposition: "
           "form-data; name=\""
           + name + "\"; filename=\"" + fileName + "\"\r\n\r\n" + bytes + "\r\n";
}

QByteArray form(const QByteArray &parts) {
    return parts + "--b0undary--\r\n";
}

QByteArray uploadRequest(const QByteArray &formBody) {
    return rawRequestBytes("POST", "/api/transcribe", multipartType, formBody);
}

// A request head whose Content-Length differs from what follows it.
QByteArray withDeclaredLength(const QByteArray &path, const QByteArray &contentType,
                              qsizetype declared, const QByteArray &body) {
    return "POST " + path
           + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: " + contentType
           + "\r\nContent-Length: " + QByteArray::number(declared) + "\r\n\r\n" + body;
}

QByteArray synthesisBody(const QByteArray &text) {
    return R"({"text":")" + text + R"(","voice":"default","speed":1.0})";
}

QByteArray noise(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7919) % 251);
    return bytes;
}

QString transcript(const RawAnswer &answer) {
    return QJsonDocument::fromJson(answer.body).object().value(u"text"_s).toString();
}

std::unique_ptr<QTcpSocket> connectTo(quint16 port) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    return socket->waitForConnected(5000) ? std::move(socket) : nullptr;
}

// Health, voices and a short synthesis in turn.
QList<QByteArray> floodRequests(int count) {
    QList<QByteArray> requests;
    for (int i = 0; i < count; ++i) {
        switch (i % 3) {
        case 0:
            requests.append(rawRequestBytes("GET", "/health"));
            break;
        case 1:
            requests.append(rawRequestBytes("GET", "/api/voices"));
            break;
        default:
            requests.append(rawRequestBytes("POST", "/api/synthesize", "application/json",
                                            synthesisBody("Number " + QByteArray::number(i))));
        }
    }
    return requests;
}

// Connections open at once in a flood: more than the service's limit of 256, so that some
// wait in the kernel's queue until a connection ends.
constexpr int floodConnections = 300;
constexpr int floodRequestCount = 1000;

// Upload files that `service` still holds open, or that are still named in its temporary
// `folder`, once it has had a moment to end the request it has just answered.
QStringList uploadsLeftBehind(const SpeechdProcess &service, const QString &folder) {
    const QDeadlineTimer deadline(5s);
    for (;;) {
        QStringList left =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString &target : service.openFiles()) {
            if (target.startsWith(folder))
                left.append(target);
        }
        if (left.isEmpty() || deadline.hasExpired())
            return left;
        QThread::msleep(100);
    }
}

// Memory the service may keep after an attack has gone: buffers that libmicrohttpd and the C
// library keep for reuse, a few hundred KiB to 2 MiB as measured. Memory that stays in the
// threads' arenas after a flood, about 10 MiB when the service did not hand it back, is more.
constexpr qint64 residentToleranceKiB = 4 * 1024;

} // namespace

// The service under attack from this machine: slow and many clients, lying and oversized
// requests, names that point elsewhere and a full temporary folder. It keeps answering, keeps
// nothing of the attack, and never writes where a client says.
class TestSpeechdHostile : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_temporaryFolder;
    std::unique_ptr<SpeechdProcess> m_service;
    // A second service that may write at most 1 MiB to a file, as on a nearly full disk.
    QString m_crampedFolder;
    std::unique_ptr<SpeechdProcess> m_crampedService;
    QByteArray m_speech;

    struct Level {
        qsizetype openFiles = 0;
        qint64 residentKiB = 0;
    };

    Level idleLevel() const {
        if (!m_service->waitUntilIdle())
            qWarning("the service did not come to rest");
        return {m_service->openFiles().size(), m_service->residentKiB()};
    }

    // Waits until the service holds no more descriptors and little more memory than at `idle`.
    void verifyBackTo(const Level &idle) const {
        const QDeadlineTimer deadline(20s);
        Level now;
        do {
            QThread::msleep(200);
            now = {m_service->openFiles().size(), m_service->residentKiB()};
        } while ((now.openFiles > idle.openFiles
                  || (residentMemoryMeasurable
                      && now.residentKiB > idle.residentKiB + residentToleranceKiB))
                 && !deadline.hasExpired());
        qInfo("idle: %lld descriptors, %lld KiB; after: %lld descriptors, %lld KiB",
              qlonglong(idle.openFiles), idle.residentKiB, qlonglong(now.openFiles),
              now.residentKiB);
        QVERIFY2(now.openFiles <= idle.openFiles, qPrintable(m_service->openFiles().join(u", "_s)));
        if (residentMemoryMeasurable)
            QVERIFY(now.residentKiB <= idle.residentKiB + residentToleranceKiB);
    }

    // Requests that declare more body than they send: a form one byte short, half a form
    // announced as 100 MiB, and JSON announced as longer than it is.
    QList<QByteArray> declaredLongerThanSent() const {
        const QByteArray upload =
            form(fieldPart("language", "en") + filePart("audio", "a.wav", m_speech));
        return {
            withDeclaredLength("/api/transcribe", multipartType, upload.size() + 1, upload),
            withDeclaredLength("/api/transcribe", multipartType, 100 * 1024 * 1024,
                               upload.left(upload.size() / 2)),
            withDeclaredLength("/api/synthesize", "application/json", 1000, synthesisBody("Hi.")),
        };
    }

    void verifyServing() const {
        const RawAnswer health =
            exchangeRaw(m_service->port(), rawRequestBytes("GET", "/health"), 10s);
        QCOMPARE(health.status, 200);
    }

    static void verifyHealthStayedQuick(const std::vector<qint64> &milliseconds) {
        QVERIFY(!milliseconds.empty());
        QVERIFY2(std::ranges::count(milliseconds, -1) == 0, "a health probe got no answer");
        const qint64 typical = median(milliseconds);
        qInfo("%zu health probes, median %lld ms", milliseconds.size(), typical);
        QVERIFY2(typical < 100, qPrintable(QString::number(typical)));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_root.isValid());
        // Two levels deep, so that "../../" from it still lands inside this test's folder.
        m_temporaryFolder = m_root.filePath(u"service/tmp"_s);
        QVERIFY(QDir().mkpath(m_temporaryFolder));
        m_service = std::make_unique<SpeechdProcess>(
            SpeechdProcess::Environment{m_temporaryFolder, std::nullopt});
        QVERIFY2(!m_service->url().isEmpty(), m_service->log().constData());
        m_crampedFolder = m_root.filePath(u"service/cramped"_s);
        QVERIFY(QDir().mkpath(m_crampedFolder));
        m_crampedService = std::make_unique<SpeechdProcess>(
            SpeechdProcess::Environment{m_crampedFolder, 1024 * 1024});
        QVERIFY2(!m_crampedService->url().isEmpty(), m_crampedService->log().constData());

        const QString wav = m_root.filePath(u"goforward.wav"_s);
        QVERIFY(writeAsRecording(u"/usr/share/pocketsphinx/test/data/goforward.raw"_s, wav));
        QFile speech(wav);
        QVERIFY(speech.open(QIODevice::ReadOnly));
        m_speech = speech.readAll();
        // Each kind of request once, so that what loads on first use is loaded before any
        // idle level is taken.
        const quint16 port = m_service->port();
        QCOMPARE(exchangeRaw(port, rawRequestBytes("GET", "/api/voices"), 10s).status, 200);
        QCOMPARE(exchangeRaw(port,
                             rawRequestBytes("POST", "/api/synthesize", "application/json",
                                             synthesisBody("Warm up.")),
                             30s)
                     .status,
                 200);
        // And a whole flood: the service's threads set up their memory arenas on first use.
        RequestFlood(port, floodRequests(floodRequestCount), floodConnections).run(60s);
        const RawAnswer heard = exchangeRaw(
            port,
            uploadRequest(form(fieldPart("language", "en") + filePart("audio", "a.wav", m_speech))),
            60s);
        QCOMPARE(heard.status, 200);
        QVERIFY2(transcript(heard).contains(u"forward"_s), heard.body.constData());
    }

    void cleanup() {
        const QStringList left = uploadsLeftBehind(*m_service, m_temporaryFolder);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u", "_s)));
    }

    // Slowloris: request heads that arrive one byte a second never end, so each holds its
    // connection; the rest of the connections still serve.
    void slowHeadsLeaveHealthAnswering() {
        const Level idle = idleLevel();
        const QByteArray head = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: aaaaaaaaaaaaaa";
        std::vector<std::unique_ptr<QTcpSocket>> attackers;
        for (int i = 0; i < 200; ++i) {
            attackers.push_back(connectTo(m_service->port()));
            QVERIFY(attackers.back());
        }
        HealthProbes probes(m_service->port());
        for (int second = 0; second < 6; ++second) {
            for (const auto &attacker : attackers) {
                attacker->write(head.mid(second, 1));
                attacker->flush();
            }
            // A byte a second from each: the slowness is the point of this wait.
            QTest::qWait(1000);
        }
        verifyHealthStayedQuick(probes.stop());
        attackers.clear();
        verifyBackTo(idle);
    }

    // A thousand small requests from many connections at once: each gets its answer, the
    // synthesis beyond the work queue a JSON 503.
    void floodOfSmallRequests() {
        const Level idle = idleLevel();
        HealthProbes probes(m_service->port());
        RequestFlood flood(m_service->port(), floodRequests(floodRequestCount), floodConnections);
        const QList<RawAnswer> answers = flood.run(60s);
        verifyHealthStayedQuick(probes.stop());
        int refused = 0;
        for (qsizetype i = 0; i < answers.size(); ++i) {
            const RawAnswer &answer = answers[i];
            if (answer.status == 503 && i % 3 == 2) {
                QVERIFY(isErrorBody(answer));
                ++refused;
                continue;
            }
            QVERIFY2(answer.status == 200,
                     qPrintable(u"request %1: %2"_s.arg(i).arg(answer.status)));
            if (i % 3 == 2)
                QVERIFY(answer.body.startsWith("RIFF"));
            else
                QVERIFY(QJsonDocument::fromJson(answer.body).isObject());
        }
        qInfo("%d of %d syntheses refused as busy", refused, floodRequestCount / 3);
        verifyBackTo(idle);
    }

    // Content-Length shorter than the body: the service answers what was declared.
    void declaredLengthShorterThanTheBody_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        // The service closes a connection whose remaining bytes it will not read; the client's
        // kernel then takes the reset and may drop the answer before it is read.
        QTest::addColumn<bool>("mayCloseFirst");
        const QByteArray text = synthesisBody("Hello.");
        const QByteArray upload =
            form(fieldPart("language", "en") + filePart("audio", "a.wav", m_speech));
        QTest::newRow("JSON cut inside")
            << withDeclaredLength("/api/synthesize", "application/json", text.size() - 5, text)
            << 400 << false;
        QTest::newRow("JSON whole, then more bytes")
            << withDeclaredLength("/api/synthesize", "application/json", text.size(),
                                  text + "GET /health HTTP/1.1\r\n\r\n")
            << 200 << false;
        QTest::newRow("form cut before its end")
            << withDeclaredLength("/api/transcribe", multipartType, upload.size() - 20, upload)
            << 400 << false;
        QTest::newRow("form cut inside the audio")
            << withDeclaredLength("/api/transcribe", multipartType, upload.size() / 2, upload)
            << 400 << true;
        QTest::newRow("form whole, then more bytes") << withDeclaredLength(
            "/api/transcribe", multipartType, upload.size(), upload + noise(64 * 1024))
                                                     << 200 << false;
    }

    void declaredLengthShorterThanTheBody() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(bool, mayCloseFirst);
        const RawAnswer answer = exchangeRaw(m_service->port(), request, 60s);
        if (mayCloseFirst && answer.status == 0) {
            verifyServing();
            return;
        }
        QCOMPARE(answer.status, status);
        if (status != 200)
            QVERIFY2(isErrorBody(answer), answer.body.constData());
        verifyServing();
    }

    // Content-Length longer than the body, then the client goes away: nothing stays behind.
    void clientsGoneBeforeTheDeclaredEnd() {
        const Level idle = idleLevel();
        const QStringList idleFiles = m_service->openFiles();
        const auto held = [&](const QString &kind) {
            return m_service->openFiles().filter(kind).size() - idleFiles.filter(kind).size();
        };
        for (const QByteArray &request : declaredLongerThanSent()) {
            // Each from rest, so that what the service holds below is this request's.
            QVERIFY(QTest::qWaitFor(
                [&] { return held(u"socket:"_s) <= 0 && held(u"(deleted)"_s) <= 0; }, 20000));
            auto socket = connectTo(m_service->port());
            QVERIFY(socket);
            socket->write(request);
            while (socket->bytesToWrite() > 0)
                QVERIFY(socket->waitForBytesWritten(5000));
            // Gone only once the service has the connection, and an upload's file part stored.
            const bool upload = request.contains("multipart/form-data");
            QVERIFY(QTest::qWaitFor(
                [&] { return held(u"socket:"_s) > 0 && (!upload || held(u"(deleted)"_s) > 0); }));
            socket->abort();
        }
        verifyBackTo(idle);
        verifyServing();
    }

    // Content-Length longer than the body, and the client waits: the service closes the
    // connection at its idle limit of 30 s and keeps nothing.
    void clientsStalledBeforeTheDeclaredEnd() {
        const Level idle = idleLevel();
        const QList<QByteArray> stalled = declaredLongerThanSent()
                                          << withDeclaredLength("/health", "text/plain", 10, {});
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (const QByteArray &request : stalled) {
            sockets.push_back(connectTo(m_service->port()));
            QVERIFY(sockets.back());
            sockets.back()->write(request);
        }
        // Both uploads are being stored, in the folder TMPDIR names, until the service gives up.
        const auto uploadsStored = [this] {
            return std::ranges::count_if(m_service->openFiles(), [this](const QString &target) {
                return target.startsWith(m_temporaryFolder);
            });
        };
        QTRY_COMPARE_WITH_TIMEOUT(uploadsStored(), 2, 5000);
        const QDeadlineTimer deadline(40s);
        for (const auto &socket : sockets) {
            while (socket->state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
                socket->waitForDisconnected(int(deadline.remainingTime()));
            QCOMPARE(socket->state(), QAbstractSocket::UnconnectedState);
            const QByteArray received = socket->readAll();
            QVERIFY2(!received.startsWith("HTTP/1.1 200"), received.constData());
        }
        verifyBackTo(idle);
        verifyServing();
    }

    void tenThousandParts_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QByteArray fields;
        QByteArray longFields;
        QByteArray otherFiles;
        QByteArray emptyAudio;
        QByteArray audioParts;
        for (int i = 0; i < 10'000; ++i) {
            fields += fieldPart("f" + QByteArray::number(i), "x");
            longFields += fieldPart("language", QByteArray(1000, 'e'));
            otherFiles += filePart("other", "o.wav", QByteArray(1000, 'o'));
            emptyAudio += filePart("audio", "a.wav", {});
            audioParts += filePart("audio", "a.wav", "RIFF");
        }
        const QByteArray language = fieldPart("language", "en");
        const QByteArray audio = filePart("audio", "a.wav", m_speech);
        QTest::newRow("fields") << form(fields + audio) << 400;
        QTest::newRow("fields of 1000 bytes") << form(longFields + audio) << 400;
        QTest::newRow("other files of 1000 bytes") << form(language + otherFiles + audio) << 400;
        QTest::newRow("audio parts") << form(language + audioParts) << 400;
        // An empty part cannot be told from one whose bytes have not arrived yet: the one
        // audio part with content is taken (and found not to be audio).
        QTest::newRow("empty audio parts, then one with content")
            << form(language + emptyAudio + filePart("audio", "a.wav", "RIFF")) << 415;
    }

    // Many parts: memory stays bounded whatever they hold, and the answer comes.
    void tenThousandParts() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QVERIFY(m_service->waitUntilIdle());
        const qint64 idleKiB = m_service->residentKiB();
        m_service->resetPeak();
        const RawAnswer answer = exchangeRaw(m_service->port(), uploadRequest(body), 60s);
        // A form refused as such: nothing but its reading took memory. (Past the form, the
        // engines' own memory is not the form's doing.)
        if (status == 400) {
            const qint64 growthKiB = m_service->peakResidentKiB() - idleKiB;
            qInfo("peak memory above idle: %lld KiB for a body of %lld KiB", growthKiB,
                  qlonglong(body.size() / 1024));
            QVERIFY(growthKiB < 4 * 1024);
        }
        QCOMPARE(answer.status, status);
        QVERIFY2(isErrorBody(answer), answer.body.constData());
    }

    void tenMebibyteHead_data() {
        QTest::addColumn<QByteArray>("request");
        constexpr qsizetype tenMebibytes = 10 * 1024 * 1024;
        QByteArray manyLines;
        while (manyLines.size() < tenMebibytes)
            manyLines += "X-Filler-" + QByteArray::number(manyLines.size()) + ": "
                         + QByteArray(80, 'f') + "\r\n";
        QTest::newRow("one header line") << "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Huge: "
                                                + QByteArray(tenMebibytes, 'h') + "\r\n\r\n";
        QTest::newRow("many header lines")
            << "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n" + manyLines + "\r\n";
        QTest::newRow("request target") << "GET /health?" + QByteArray(tenMebibytes, 'q')
                                               + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    }

    // Refused as soon as the head outgrows the connection's buffer; never answered as usual.
    void tenMebibyteHead() {
        QFETCH(QByteArray, request);
        const Level idle = idleLevel();
        const RawAnswer answer = exchangeRaw(m_service->port(), request, 30s);
        qInfo("answered %d", answer.status);
        // 0: the service closed the connection with the head unread, dropping its answer.
        QVERIFY2(answer.status == 0 || (answer.status >= 400 && answer.status < 500),
                 qPrintable(QString::number(answer.status)));
        verifyServing();
        verifyBackTo(idle);
    }

    void fileNamesThatPointElsewhere_data() {
        QTest::addColumn<QByteArray>("fileName");
        QTest::addColumn<QString>("pointsAt");
        QTest::addColumn<int>("status");
        const QByteArray absolute = m_root.filePath(u"absolute.wav"_s).toUtf8();
        QTest::newRow("up two levels")
            << QByteArray("../../up-two.wav") << m_root.filePath(u"up-two.wav"_s) << 200;
        QTest::newRow("up many levels") << QByteArray("../../../../../../../../tmp/up-many.wav")
                                        << u"/tmp/up-many.wav"_s << 200;
        QTest::newRow("absolute") << absolute << QString::fromUtf8(absolute) << 200;
        QTest::newRow("NUL inside") << QByteArray("nul.wav\0/../../after-nul.wav", 27)
                                    << m_root.filePath(u"after-nul.wav"_s) << 200;
        QTest::newRow("4 KiB long")
            << QByteArray(4096, 'l') + ".wav"
            << m_temporaryFolder + u"/"_s + QString(4096, u'l') + u".wav"_s << 200;
        QTest::newRow("100 KiB long") << QByteArray(100 * 1024, 'l') << QString() << 400;
    }

    // The part's file name is the client's word only: the upload goes where the service puts it.
    void fileNamesThatPointElsewhere() {
        QFETCH(QByteArray, fileName);
        QFETCH(QString, pointsAt);
        QFETCH(int, status);
        const RawAnswer answer =
            exchangeRaw(m_service->port(),
                        uploadRequest(form(fieldPart("language", "en")
                                           + filePart("audio", fileName, m_speech))),
                        60s);
        QCOMPARE(answer.status, status);
        if (status == 200)
            QVERIFY2(transcript(answer).contains(u"forward"_s), answer.body.constData());
        else
            QVERIFY2(isErrorBody(answer), answer.body.constData());
        if (!pointsAt.isEmpty())
            QVERIFY(!QFileInfo::exists(pointsAt));
        QCOMPARE(QDir(m_root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({u"goforward.wav"_s, u"service"_s}));
    }

    void temporaryFolderFull_data() {
        QTest::addColumn<qsizetype>("audioBytes");
        QTest::addColumn<int>("status");
        QTest::newRow("fits") << qsizetype(512 * 1024) << 415;
        QTest::newRow("runs out part way") << qsizetype(3 * 1024 * 1024) << 507;
        QTest::newRow("runs out at once") << qsizetype(1024 * 1024 + 1) << 507;
    }

    // The upload fills what is left of the temporary folder: a clear answer, nothing kept, and
    // the next upload that fits is heard.
    void temporaryFolderFull() {
        QFETCH(qsizetype, audioBytes);
        QFETCH(int, status);
        const SpeechdProcess &service = *m_crampedService;
        const RawAnswer answer =
            exchangeRaw(service.port(),
                        uploadRequest(form(fieldPart("language", "en")
                                           + filePart("audio", "a.wav", noise(audioBytes)))),
                        60s);
        QCOMPARE(answer.status, status);
        QVERIFY2(isErrorBody(answer), answer.body.constData());
        const QStringList left = uploadsLeftBehind(service, m_crampedFolder);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u", "_s)));
        const RawAnswer heard = exchangeRaw(
            service.port(),
            uploadRequest(form(fieldPart("language", "en") + filePart("audio", "a.wav", m_speech))),
            60s);
        QCOMPARE(heard.status, 200);
        QVERIFY2(transcript(heard).contains(u"forward"_s), heard.body.constData());
    }
};

ORVALIN_TEST_MAIN(TestSpeechdHostile)
#include "tst_speechd_hostile.moc"
