/*
 * Checks what ApiService calls do when the exchange with a service is refused, broken, cut short,
 * untrusted or too long. Before each test init() sets up a scripted LocalHttpServer; a test gives
 * it an answer for a path, runs the call to its end with waitForTask, then looks at the error
 * text, the server's counters and the documents folder. Transcription and synthesis throw, a
 * PlatformError for a failed exchange and an ApiException for the 503 answer, while the health
 * checks and the voice list fall back to plain values.
 */
#include "documents_folder.h"
#include "local_http_server.h"
#include "platform/errors.h"
#include "service_addresses.h"
#include "services/api_exception.h"
#include "services/api_service.h"
#include "task_wait.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QSslKey>
#include <QSslServer>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 mebibyte = 1 << 20;

// The operations whose failures reach the user as text.
enum class Operation { Transcribe, Synthesize };

QByteArray pathOf(Operation operation) {
    return operation == Operation::Transcribe ? "/api/transcribe" : "/api/synthesize";
}

// A zlib stream, which is what the "deflate" content coding carries.
QByteArray deflated(const QByteArray &bytes) {
    // qCompress puts four bytes holding the uncompressed length before the stream; an HTTP client
    // could not decode a body that still had them.
    return qCompress(bytes).mid(4);
}

// Each chunk is preceded by its size in hexadecimal, so "abc" becomes "3\r\nabc\r\n0\r\n\r\n". A
// chunk must not be empty, because size 0 marks the end of the body.
QByteArray chunked(const QList<QByteArray> &chunks) {
    QByteArray framed;
    for (const QByteArray &chunk : chunks)
        framed += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    return framed + "0\r\n\r\n";
}

// Accepts TLS connections with a self-signed certificate that no system store trusts.
class UntrustedTlsServer {
public:
    UntrustedTlsServer() {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(fixture<QSslCertificate>(u"self_signed.crt"_s));
        configuration.setPrivateKey(fixture<QSslKey>(u"self_signed.key"_s));
        m_server.setSslConfiguration(configuration);
        // Port 0 lets the system pick a free port, which url() then reads back, so the server must
        // be listening before url() is called.
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            qFatal("cannot listen for TLS");
    }
    QString url() const { return u"https://127.0.0.1:%1"_s.arg(m_server.serverPort()); }

private:
    template<typename T> static T fixture(const QString &name) {
        QFile file(QStringLiteral(ORVALIN_FIXTURES_DIR "/tls/") + name);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("missing TLS fixture");
        if constexpr (std::is_same_v<T, QSslKey>)
            return QSslKey(file.readAll(), QSsl::Rsa);
        else
            return QSslCertificate(file.readAll());
    }

    QSslServer m_server;
};

} // namespace

// Qt Test calls init() before each test slot and again for each row of its _data slot, so one
// row's requests do not count towards the next.
class TestTransportFailures : public QObject {
    Q_OBJECT

    QTemporaryDir m_files;
    std::unique_ptr<LocalHttpServer> m_server;

    // The content is only zero bytes, since resize() extends the emptied file. Each call
    // overwrites the same path.
    QString audioFile(qint64 size) {
        const QString path = m_files.filePath(u"speech.wav"_s);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
            qFatal("cannot write the audio fixture");
        return path;
    }

    QCoro::Task<QString> run(Operation operation) {
        // The 8 MiB upload is far larger than the 1 MiB given to resetMidRequest, so the
        // connection can break while most of the recording is still unsent.
        if (operation == Operation::Transcribe)
            return ApiService::transcribe(audioFile(8 * mebibyte), u"en"_s);
        return ApiService::synthesize(u"hi"_s, u"nova"_s, 1.0);
    }

    // The text of the platform error that the operation ends with; fails the test otherwise.
    QString platformErrorOf(Operation operation) {
        // The two wrong outcomes are returned as text starting with "unexpected" instead of
        // failing here. The callers notice them because the expected cause is absent or, in
        // answerCutShortIsAnError, by that prefix, so the prefix must stay the same.
        try {
            waitForTask(run(operation));
        } catch (const ApiException &error) {
            return u"unexpected ApiException: "_s + error.toString();
        } catch (const PlatformError &error) {
            return error.text();
        }
        return u"unexpected success"_s;
    }

private slots:
    void init() {
        m_server = serverForBothServices();
        // The tests that expect documentsEntries() to be empty need a folder without files from
        // earlier tests.
        QDir(documentsPath()).removeRecursively();
    }

    // A request that reached the server is never sent again, however the exchange then fails, and
    // the error says what happened in words a person understands.
    void brokenExchangeIsReportedNotRepeated_data() {
        // QFETCH looks a column up by name and type, so both must match the variables in the test
        // slot.
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<QString>("cause");

        for (const Operation operation : {Operation::Transcribe, Operation::Synthesize}) {
            const QByteArray name = operation == Operation::Transcribe ? "upload" : "synthesis";
            QTest::addRow("%s closed after the whole request", name.constData())
                << operation << ScriptedResponse::closeUnanswered() << u"Empty reply from server"_s;
        }
        QTest::newRow("upload reset part way")
            << Operation::Transcribe << ScriptedResponse::resetMidRequest(mebibyte)
            << u"Connection reset by peer"_s;
    }

    void brokenExchangeIsReportedNotRepeated() {
        QFETCH(Operation, operation);
        QFETCH(ScriptedResponse, response);
        QFETCH(QString, cause);
        m_server->answer(pathOf(operation), response);

        const QString text = platformErrorOf(operation);
        QVERIFY2(text.contains(cause), qPrintable(text));
        // Requests and connections are counted separately: a repeat on the same connection would
        // raise the first number, and one on a new connection the second.
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->acceptedConnections(), 1);
        // A failed call must not leave a file behind, not even a partial one.
        QVERIFY(documentsEntries().isEmpty());
    }

    void unreachableServiceIsNamed_data() {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("cause");
        QTest::newRow("nothing listening") << unusedPortUrl() << u"Connection refused"_s;
    }

    void unreachableServiceIsNamed() {
        QFETCH(QString, baseUrl);
        QFETCH(QString, cause);
        // From here the calls no longer go to the server that init() made.
        pointBothServicesAt(baseUrl);
        for (const Operation operation : {Operation::Transcribe, Operation::Synthesize}) {
            const QString text = platformErrorOf(operation);
            QVERIFY2(text.contains(cause), qPrintable(text));
        }
    }

    // The service's certificate is checked against the system's trusted authorities.
    void untrustedCertificateIsRefused() {
        UntrustedTlsServer tls;
        pointBothServicesAt(tls.url());
        // These two calls do not throw on a refused certificate: the health check answers false
        // and the voice list holds just "default".
        QCOMPARE(waitForTask(ApiService::checkSttHealth()), false);
        QCOMPARE(waitForTask(ApiService::listVoices()), QStringList{u"default"_s});
        for (const Operation operation : {Operation::Transcribe, Operation::Synthesize}) {
            const QString text = platformErrorOf(operation);
            QVERIFY2(text.contains(u"SSL certificate problem"_s), qPrintable(text));
        }
    }

    // However the answer is framed or encoded, one that ends early is an error, never a result.
    void answerCutShortIsAnError_data() {
        QTest::addColumn<ScriptedResponse>("response");

        // The JSON takes 19 bytes and the rest is spaces, so the first 1000 bytes are already a
        // valid document. A parser alone would accept the cut answer; only the framing shows that
        // something is absent.
        const QByteArray voices = R"({"voices":["nova"]})" + QByteArray(300000, ' ');
        QTest::newRow("shorter than its Content-Length")
            << ScriptedResponse::truncated(200, voices, 1000);
        QTest::newRow("chunked, cut inside a chunk")
            << ScriptedResponse::truncated(200, chunked({voices}), 1000)
                   .withHeader("Transfer-Encoding", "chunked");
        // The size line "493f3\r\n" takes 7 bytes, the data 300019 and its line end 2, together
        // 300028. The cut at 300029 therefore lets all the data through but only the "0" of the
        // closing chunk.
        QTest::newRow("chunked, cut before the last chunk")
            << ScriptedResponse::truncated(200, chunked({voices}), voices.size() + 10)
                   .withHeader("Transfer-Encoding", "chunked");
        // Deflate shrinks data by a factor of about 1000 at best, so 300019 bytes still need
        // hundreds, and 20 bytes end inside the compressed stream.
        QTest::newRow("compressed, shorter than its Content-Length")
            << ScriptedResponse::truncated(200, deflated(voices), 20)
                   .withHeader("Content-Encoding", "deflate");
        QTest::newRow("compressed and chunked, cut")
            << ScriptedResponse::truncated(200, chunked({deflated(voices)}), 20)
                   .withHeader("Content-Encoding", "deflate")
                   .withHeader("Transfer-Encoding", "chunked");
    }

    void answerCutShortIsAnError() {
        QFETCH(ScriptedResponse, response);
        for (const QByteArray path :
             {"/health", "/api/voices", "/api/transcribe", "/api/synthesize"})
            m_server->answer(path, response);

        // The status is 200 in all rows, so a health check that looked at the status alone would
        // wrongly answer true.
        QCOMPARE(waitForTask(ApiService::checkTtsHealth()), false);
        QCOMPARE(waitForTask(ApiService::listVoices()), QStringList{u"default"_s});
        for (const Operation operation : {Operation::Transcribe, Operation::Synthesize}) {
            const QString text = platformErrorOf(operation);
            // Only the kind of failure is checked, not its wording, because the rows break the
            // answer in different ways.
            QVERIFY2(!text.startsWith(u"unexpected"_s), qPrintable(text));
        }
        QVERIFY(documentsEntries().isEmpty());
    }

    void compressedAnswerIsDecoded() {
        m_server->answer("/api/voices",
                         ScriptedResponse::json(200, deflated(R"({"voices":["nova","alloy"]})"))
                             .withHeader("Content-Encoding", "deflate"));
        // The decoded audio has 4 + 1048576 bytes, just over the 1 MiB at which
        // endlessJsonIsStoppedAtItsBound expects a JSON answer to be given up, so it also shows
        // that speech is not held to that bound.
        const QByteArray audio = QByteArray("RIFF") + QByteArray(mebibyte, 'a');
        m_server->answer(
            "/api/synthesize",
            ScriptedResponse::text(200, deflated(audio)).withHeader("Content-Encoding", "deflate"));
        QCOMPARE(waitForTask(ApiService::listVoices()), (QStringList{u"nova"_s, u"alloy"_s}));
        QFile written(waitForTask(ApiService::synthesize(u"hi"_s, u"nova"_s, 1.0)));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll() == audio);
    }

    // An endless or huge answer is read only up to a bound; the rest is never fetched, so memory
    // stays flat.
    void endlessJsonIsStoppedAtItsBound() {
        // The array is never closed, so no amount of reading would yield a complete document.
        const QByteArray start = R"({"voices":[)";
        m_server->answer("/api/voices",
                         ScriptedResponse::streamed(200, "application/json", start, -1));
        m_server->answer("/api/transcribe",
                         ScriptedResponse::streamed(200, "application/json", start, -1));

        QCOMPARE(waitForTask(ApiService::listVoices()), QStringList{u"default"_s});
        const QString text = platformErrorOf(Operation::Transcribe);
        QVERIFY2(text.contains(u"larger than 1 MiB"_s), qPrintable(text));
        // The limit is far above 1 MiB because the server can write into socket buffers bytes that
        // the client never reads.
        QVERIFY(m_server->streamedBodyBytes() < 64 * mebibyte);
        // The server learns of the closed connection only through later events, so the count is
        // polled until it drops to 0.
        QTRY_COMPARE(m_server->openConnections(), 0);
    }

    void hugeErrorBodyKeepsItsStart_data() {
        QTest::addColumn<Operation>("operation");
        QTest::newRow("transcribe") << Operation::Transcribe;
        QTest::newRow("synthesize") << Operation::Synthesize;
    }

    void hugeErrorBodyKeepsItsStart() {
        QFETCH(Operation, operation);
        // The bound falls in the middle of a two-byte character.
        const QByteArray start = "overloaded " + QByteArray(40000, 'x').replace("x", "\xc3\xa9");
        // The start has 11 + 80000 bytes, so the 64 KiB bound lies within it: 65536 - 11 = 65525
        // bytes hold 32762 whole characters and one half.
        m_server->answer(
            pathOf(operation),
            ScriptedResponse::streamed(503, "text/plain; charset=utf-8", start, 1024 * mebibyte));
        // platformErrorOf does not fit here: a 503 is an answer from the service, so it arrives as
        // an ApiException, whose body is what this test inspects.
        try {
            waitForTask(run(operation));
            QFAIL("expected an ApiException");
        } catch (const ApiException &error) {
            const QString body = error.body();
            QVERIFY(body.startsWith(u"overloaded é"_s));
            QVERIFY2(body.endsWith(u"\n[cut: the answer was longer than 64 KiB]"_s),
                     qPrintable(body.right(80)));
            // QString counts UTF-16 units, one for each "é", so the kept text is only about half
            // as long as the bytes read, even with the note at its end.
            QVERIFY(body.size() < 64 * 1024);
        }
        // The server offers 1 GiB, so a client that read to the end would go far past this limit.
        QVERIFY(m_server->streamedBodyBytes() < 64 * mebibyte);
        QTRY_COMPARE(m_server->openConnections(), 0);
        QVERIFY(documentsEntries().isEmpty());
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included here for
// the test to link.
ORVALIN_TEST_MAIN(TestTransportFailures)
#include "tst_transport_failures.moc"
