/*
 * Runs ApiService::synthesize against a local HTTP server and checks the bytes it posts, the text
 * form of the speed, the file it writes from the answer and the exception each failure raises.
 * init() gives every row a fresh server and an empty documents folder, so requests, connections
 * and folder entries are counted from zero. A test replaces the scripted answer where it needs
 * another, runs the task to its end through waitForTask, then inspects what the server recorded
 * and what the folder holds.
 */
#include "documents_folder.h"
#include "file_size_limit.h"
#include "local_http_server.h"
#include "platform/errors.h"
#include "random_bytes.h"
#include "services/api_exception.h"
#include "services/api_service.h"
#include "services/speed_format.h"
#include "task_wait.h"
#include "test_main.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

QByteArray randomAudio(qsizetype size) {
    return randomBytes(size, 7);
}

} // namespace

class TestSynthesize : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalHttpServer> m_server;

private slots:
    // Runs before every test function and every data row. The new server is built before the
    // assignment destroys the old one, so the two overlap for a moment and the base URL has to be
    // taken again each time.
    void init() {
        m_server = std::make_unique<LocalHttpServer>();
        m_server->answer("/api/synthesize", ScriptedResponse::text(200, "RIFF", "audio/wav"));
        ApiService::ttsBaseUrl = m_server->url();
        // Several tests compare the whole content of the folder, so files from an earlier row must
        // be gone. A missing folder is no error here.
        QDir(documentsPath()).removeRecursively();
    }

    void requestByteForByte_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("voice");
        QTest::addColumn<double>("speed");
        QTest::addColumn<QByteArray>("body");

        // Many JSON writers print 1.0 as 1; this row pins the form with a fraction.
        QTest::newRow("integral speed keeps a fraction")
            << u"Hello"_s << u"nova"_s << 1.0
            << QByteArray(R"({"text":"Hello","voice":"nova","speed":1.0})");
        QTest::newRow("fractional speed")
            << u"Hello"_s << u"nova"_s << 1.25
            << QByteArray(R"({"text":"Hello","voice":"nova","speed":1.25})");
        QTest::newRow("escapes")
            << u"say \"hi\"\\\n\t\r\b\f\x01\x1f end"_s << u"a/b"_s << 0.5
            << QByteArray("{\"text\":\"say \\\"hi\\\"\\\\\\n\\t\\r\\b\\f\\u0001\\u001f end\","
                          "\"voice\":\"a/b\",\"speed\":0.5}");
        // The e that ends the voice is written \x65 because e is itself a hex digit and would
        // otherwise be read as part of the \xa9 escape.
        QTest::newRow("text beyond ASCII as UTF-8")
            << u"déjà vu \U0001F600"_s << u"Renée"_s << 2.0
            << QByteArray("{\"text\":\"d\xc3\xa9j\xc3\xa0 vu \xf0\x9f\x98\x80\",\"voice\":"
                          "\"Ren\xc3\xa9\x65\",\"speed\":2.0}");
        // Half a surrogate pair has no UTF-8 form, so it can only travel as an escape. The null
        // QString for the voice must come out as an empty string, not as null.
        QTest::newRow("lone surrogate escaped")
            << QString(QChar(0xd800)) << QString() << 0.75
            << QByteArray(R"({"text":"\ud800","voice":"","speed":0.75})");
    }

    void requestByteForByte() {
        QFETCH(QString, text);
        QFETCH(QString, voice);
        QFETCH(double, speed);
        QFETCH(QByteArray, body);
        waitForTask(ApiService::synthesize(text, voice, speed));

        // This stops the test when nothing was recorded; first() must not be called on an empty
        // list.
        QCOMPARE(m_server->requests().size(), 1);
        const RecordedRequest request = m_server->requests().first();
        QCOMPARE(request.method, "POST");
        QCOMPARE(request.target, "/api/synthesize");
        QCOMPARE(request.headerCount("content-type"), 1);
        // Searches the raw head, which fixes the letter case too. The line ends on both sides rule
        // out a longer value, such as one with a charset.
        QVERIFY(request.head.contains("\r\nContent-Type: application/json\r\n"));
        QCOMPARE(request.header("content-length").toLongLong(), request.body.size());
        QVERIFY(request.header("transfer-encoding").isEmpty());
        QCOMPARE(request.body, body);
    }

    // Expected texts are the shortest digits that read back as the same double, with ".0" added to
    // integral values: 0.1 stays "0.1", while 0.1 + 0.2 needs all of 0.30000000000000004.
    void speedFormatting_data() {
        QTest::addColumn<double>("speed");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("0.5") << 0.5 << QByteArray("0.5");
        QTest::newRow("0.75") << 0.75 << QByteArray("0.75");
        QTest::newRow("1") << 1.0 << QByteArray("1.0");
        QTest::newRow("1.25") << 1.25 << QByteArray("1.25");
        QTest::newRow("1.5") << 1.5 << QByteArray("1.5");
        QTest::newRow("1.75") << 1.75 << QByteArray("1.75");
        QTest::newRow("2") << 2.0 << QByteArray("2.0");
        QTest::newRow("0.1") << 0.1 << QByteArray("0.1");
        QTest::newRow("one third") << 1.0 / 3 << QByteArray("0.3333333333333333");
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << QByteArray("0.30000000000000004");
        QTest::newRow("zero") << 0.0 << QByteArray("0.0");
        // Only the text comparison can tell this row from plain zero, as -0.0 == 0.0.
        QTest::newRow("negative zero") << -0.0 << QByteArray("-0.0");
        QTest::newRow("negative") << -1.5 << QByteArray("-1.5");
        QTest::newRow("large integral") << 123456789012.0 << QByteArray("123456789012.0");
        // Exponent form gets no ".0", and the exponent has at least two digits, as in 1.5e-07.
        QTest::newRow("1e21 in exponent form") << 1e21 << QByteArray("1e+21");
        QTest::newRow("tiny in exponent form") << 1.5e-7 << QByteArray("1.5e-07");
    }

    void speedFormatting() {
        QFETCH(double, speed);
        QFETCH(QByteArray, text);
        QCOMPARE(formatSpeed(speed), text);
        // QCOMPARE accepts a tiny relative difference between doubles, so the exact digits are
        // guarded by the text comparison above.
        QCOMPARE(text.toDouble(), speed);
    }

    void speedThatJsonCannotCarryIsRefused_data() {
        QTest::addColumn<double>("speed");
        QTest::newRow("NaN") << std::nan("");
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    }

    void speedThatJsonCannotCarryIsRefused() {
        QFETCH(double, speed);
        QVERIFY_THROWS_EXCEPTION(FormatError,
                                 waitForTask(ApiService::synthesize(u"hi"_s, u"nova"_s, speed)));
        // The refusal has to come before any connection is opened, not merely before the body is
        // sent.
        QCOMPARE(m_server->acceptedConnections(), 0);
    }

    void answerIsWrittenUnchanged_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("audio") << QByteArray("audio/wav");
        QTest::newRow("content type not examined") << QByteArray("text/plain; charset=utf-8");
    }

    void answerIsWrittenUnchanged() {
        QFETCH(QByteArray, contentType);
        const QByteArray audio = randomAudio(3 << 20);
        m_server->answer("/api/synthesize", ScriptedResponse::text(200, audio, contentType));

        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const QString path = waitForTask(ApiService::synthesize(u"hi"_s, u"nova"_s, 1.0));
        const qint64 after = QDateTime::currentMSecsSinceEpoch();

        const QString prefix = documentsPath() + u"/tts_"_s;
        QVERIFY2(path.startsWith(prefix) && path.endsWith(u".wav"_s), qPrintable(path));
        // For a path ending in /tts_1700000000123.wav, mid() leaves "1700000000123.wav" and
        // chopped(4) takes off ".wav".
        const QString stampText = path.mid(prefix.size()).chopped(4);
        bool isNumber = false;
        const qint64 stamp = stampText.toLongLong(&isNumber);
        // Converting back to text rejects forms that parse but are not plain digits: "0123" reads
        // as 123 and prints as "123".
        QVERIFY(isNumber && QString::number(stamp) == stampText);
        // Both bounds are inclusive since the whole call may fit in one millisecond. A stamp in
        // seconds would fall far below the lower one.
        QVERIFY(stamp >= before && stamp <= after);

        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), audio);
        // Nothing else is left in the folder, no temporary file in particular.
        QCOMPARE(documentsEntries(), QStringList{path.mid(documentsPath().size() + 1)});
    }

    // Chunk sizes are hexadecimal, so 70000 is framed as 11170 and the 9 byte tail as 9, followed
    // by the zero chunk that ends the body. None of this framing may reach the file.
    void chunkedAnswerIsWrittenDecoded() {
        const QByteArray first = randomAudio(70000);
        const QByteArray second = "RIFF tail";
        const QByteArray framed = QByteArray::number(first.size(), 16) + "\r\n" + first + "\r\n"
                                  + QByteArray::number(second.size(), 16) + "\r\n" + second
                                  + "\r\n0\r\n\r\n";
        m_server->answer("/api/synthesize", ScriptedResponse::text(200, framed, "audio/wav")
                                                .withHeader("Transfer-Encoding", "chunked"));
        QFile written(waitForTask(ApiService::synthesize(u"hi"_s, u"nova"_s, 1.0)));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), first + second);
    }

    void otherStatusRaisesApiException_data() {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<QString>("text");
        QTest::newRow("503 with a message")
            << ScriptedResponse::text(503, "overloaded, retry later", "text/plain")
            << u"ApiException: TTS failed (503)\noverloaded, retry later"_s;
        QTest::newRow("500 with an empty body")
            << ScriptedResponse::text(500, {}) << u"ApiException: TTS failed (500)\n"_s;
        // A 2xx status other than 200 is still a failure, even when it carries audio.
        QTest::newRow("201 with audio") << ScriptedResponse::text(201, "RIFF", "audio/wav")
                                        << u"ApiException: TTS failed (201)\nRIFF"_s;
        QTest::newRow("JSON error body as UTF-8")
            << ScriptedResponse::json(400, "{\"error\":\"voix inconnue \xc2\xab x \xc2\xbb\"}")
            << u"ApiException: TTS failed (400)\n{\"error\":\"voix inconnue « x »\"}"_s;
    }

    void otherStatusRaisesApiException() {
        QFETCH(ScriptedResponse, response);
        QFETCH(QString, text);
        m_server->answer("/api/synthesize", response);
        try {
            waitForTask(ApiService::synthesize(u"hi"_s, u"nova"_s, 1.0));
            QFAIL("expected an ApiException");
        } catch (const ApiException &error) {
            QCOMPARE(error.toString(), text);
            QCOMPARE(errorText(error), text);
        }
        // The body of a failed answer belongs in the exception and must not be saved.
        QVERIFY(documentsEntries().isEmpty());
    }

    // 0xc3 opens a two byte UTF-8 sequence, but "(" cannot continue it. The decoding error takes
    // the place of the ApiException that a readable body would give.
    void undecodableErrorBodyRaisesFormatError() {
        m_server->answer("/api/synthesize", ScriptedResponse::json(500, "\xc3("));
        QVERIFY_THROWS_EXCEPTION(FormatError,
                                 waitForTask(ApiService::synthesize(u"hi"_s, u"nova"_s, 1.0)));
    }

    void failedWriteLeavesNoFileBehind() {
        m_server->answer("/api/synthesize", ScriptedResponse::text(200, randomAudio(1 << 20)));
        QDir().mkpath(documentsPath());
        // The limit is 64 KiB against an answer of 1 MiB. It needs a name, since a temporary would
        // be destroyed at the end of this line.
        const FileSizeLimit limit(64 * 1024);
        try {
            waitForTask(ApiService::synthesize(u"hi"_s, u"nova"_s, 1.0));
            // QFAIL records the failure and returns, so the folder check below is reached only
            // through the PlatformError handler.
            QFAIL("expected a PlatformError");
        } catch (const ApiException &) {
            QFAIL("a write failure is not an ApiException");
        } catch (const PlatformError &error) {
            QVERIFY2(error.text().contains(u"/tts_"_s), qPrintable(error.text()));
        }
        QCOMPARE(documentsEntries(), QStringList());
    }

    void answerCutShortLeavesNoFileBehind() {
        m_server->answer("/api/synthesize",
                         ScriptedResponse::truncated(200, randomAudio(2 << 20), 1 << 20));
        try {
            waitForTask(ApiService::synthesize(u"hi"_s, u"nova"_s, 1.0));
            QFAIL("expected a PlatformError");
        } catch (const ApiException &) {
            QFAIL("a cut answer is not an ApiException");
        } catch (const PlatformError &) {
        }
        QCOMPARE(documentsEntries(), QStringList());
    }

    void unusableDocumentsDirectoryFails_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("a file in its place") << u"file"_s;
        // /proc/self is a directory where even root cannot create files, which taking away write
        // permission would not achieve.
        QTest::newRow("a folder nothing can be created in") << u"/proc/self"_s;
    }

    void unusableDocumentsDirectoryFails() {
        QFETCH(QString, obstacle);
        // Neither opening a file nor making a link creates missing parent folders.
        QDir().mkpath(QFileInfo(documentsPath()).path());
        if (obstacle == u"file"_s) {
            QFile file(documentsPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QFile::link(obstacle, documentsPath()));
        }
        QVERIFY_THROWS_EXCEPTION(PlatformError,
                                 waitForTask(ApiService::synthesize(u"hi"_s, u"nova"_s, 1.0)));
        // The obstacle must go before the next init(): removeRecursively() does not delete a plain
        // file and would descend into the target of a link. For the link, remove() deletes the
        // link and leaves its target alone.
        QVERIFY(QFile::remove(documentsPath()));
    }
};

ORVALIN_TEST_MAIN(TestSynthesize)
#include "tst_synthesize.moc"
