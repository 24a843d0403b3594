/*
 * Runs the ApiService operations against scripted HTTP servers on the local machine, checking both
 * the result the caller gets and the requests the server recorded. Each test scripts answers by
 * path, starts operations and waits for their tasks. Failures surface in three ways: health probes
 * return false, listVoices() returns the single voice "default", and transcribe() and synthesize()
 * throw, which outcomeOf() turns into a value. The base URLs are shared static state, so init()
 * has to set up a new server before each test row.
 */
#include "local_http_server.h"
#include "platform/errors.h"
#include "service_addresses.h"
#include "services/api_exception.h"
#include "services/api_service.h"
#include "task_wait.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Valid answer for transcribe(), which returns the text "heard" from it.
const QByteArray transcriptJson = R"({"text":"heard"})";

// The ways an operation can end, as plain values that fit in a data column and can be compared.
enum class Outcome { Success, FormatError, PlatformError, ApiException };

// Waits for the task and reports how it ended, dropping the result itself. Handlers are tried from
// top to bottom, so if one of these types derives from another, the derived one has to stay first.
// An exception of some other type passes through and fails the test.
template<typename T> Outcome outcomeOf(QCoro::Task<T> task) {
    try {
        // A QCoro task can be moved but not copied, so the caller's task is used up here.
        waitForTask(std::move(task));
        return Outcome::Success;
    } catch (const ApiException &) {
        return Outcome::ApiException;
    } catch (const FormatError &) {
        return Outcome::FormatError;
    } catch (const PlatformError &) {
        return Outcome::PlatformError;
    }
}

} // namespace

class TestServiceTransport : public QObject {
    Q_OBJECT

    QTemporaryDir m_files;
    // Replaced before each row, so request lists and connection counts start from zero and tests
    // can compare exact totals.
    std::unique_ptr<LocalHttpServer> m_server;

    // Returns the path of a small upload file, written on the first call and reused afterwards. It
    // lives in the temporary directory, which is deleted with the test object.
    QString audioFile() {
        const QString path = m_files.filePath(u"speech.wav"_s);
        QFile file(path);
        // An existing file skips both the open and the write. write() returns the number of bytes
        // taken, so anything but 4 means failure. The QFile is closed as the function returns,
        // which flushes the bytes before the path is used.
        if (!file.exists() && (!file.open(QIODevice::WriteOnly) || file.write("RIFF") != 4))
            qFatal("cannot write the audio fixture");
        return path;
    }

private slots:
    // Qt Test calls this before each data row, not just once per test function.
    void init() { m_server = serverForBothServices(); }

    void healthFromStatus_data() {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<bool>("online");

        QTest::newRow("200") << ScriptedResponse::text(200, "ok") << true;
        QTest::newRow("200 without a body") << ScriptedResponse::text(200, {}) << true;
        // These bytes are not valid UTF-8, so the row would fail if the probe decoded the body.
        QTest::newRow("200 with a body that is not text")
            << ScriptedResponse::text(200, "\xff\xfe", "application/json") << true;
        // 48 << 20 is 48 MiB, so a large answer must not make the probe fail.
        QTest::newRow("200 with a large body")
            << ScriptedResponse::text(200, QByteArray(48 << 20, 'x')) << true;
        // Success statuses other than 200 do not count as online.
        QTest::newRow("204") << ScriptedResponse::text(204, {}) << false;
        QTest::newRow("500") << ScriptedResponse::text(500, "down") << false;
        QTest::newRow("redirect without a location") << ScriptedResponse::text(302, {}) << false;
        // The status alone is not enough: the body has to arrive in full even though its content
        // is ignored.
        QTest::newRow("200 cut off") << ScriptedResponse::truncated(200, "healthy", 3) << false;
    }

    void healthFromStatus() {
        QFETCH(ScriptedResponse, response);
        QFETCH(bool, online);
        m_server->answer("/health", response);
        QCOMPARE(waitForTask(ApiService::checkSttHealth()), online);
        QCOMPARE(waitForTask(ApiService::checkTtsHealth()), online);
        // One request per probe, so a failed probe is not tried again.
        QCOMPARE(m_server->requests().size(), 2);
        for (const RecordedRequest &request : m_server->requests()) {
            QCOMPARE(request.method, "GET");
            QCOMPARE(request.target, "/health");
            QVERIFY(request.body.isEmpty());
        }
    }

    // Both probes run at once against servers that never finish answering, one silent from the
    // start and one stalled in the middle of the body; both settle as offline within the 5
    // seconds and leave no connection open behind them.
    void unansweredProbesSettleWithinFiveSeconds() {
        LocalHttpServer stalling;
        m_server->answer("/health", ScriptedResponse::silent());
        stalling.answer("/health", ScriptedResponse::stalled(200, QByteArray(1000, 'x'), 10));
        // Moves only the TTS probe; the STT probe still goes to the silent server.
        ApiService::ttsBaseUrl = stalling.url();

        QElapsedTimer clock;
        clock.start();
        // Both tasks are started before either is waited for, so their time limits run side by
        // side.
        auto stt = ApiService::checkSttHealth();
        auto tts = ApiService::checkTtsHealth();
        QCOMPARE(waitForTask(std::move(stt)), false);
        QCOMPARE(waitForTask(std::move(tts)), false);
        const qint64 elapsed = clock.elapsed();
        // The lower bound shows that the probes really waited for the limit, with 10 ms of slack
        // for the timer. The upper bound rules out one probe running after the other, which would
        // take about 10 seconds.
        QVERIFY2(elapsed >= 4990 && elapsed < 6000, qPrintable(QString::number(elapsed)));

        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(stalling.requests().size(), 1);
        // The server learns of a closed connection only through its event loop, so the count may
        // reach zero a little later.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections(), 0, 1000);
        QTRY_COMPARE_WITH_TIMEOUT(stalling.openConnections(), 0, 1000);
    }

    // The connection closes after part of the announced body. The HTTP client now and then takes
    // that for a complete answer, so each operation gets several tries at being fooled.
    void answersCutShortNeverCount() {
        const QByteArray voices = R"({"voices":["nova"]})";
        m_server->answer("/health",
                         ScriptedResponse::truncated(200, QByteArray(1 << 20, 'x'), 4096));
        // The JSON comes first and the padding is spaces, which JSON ignores. The first 4096 bytes
        // therefore parse as a complete document, and only the missing length gives the answer
        // away. A client that was fooled would return "nova" instead of "default".
        m_server->answer("/api/voices",
                         ScriptedResponse::truncated(200, voices + QByteArray(1 << 20, ' '), 4096));
        m_server->answer(
            "/api/transcribe",
            ScriptedResponse::truncated(200, transcriptJson + QByteArray(1 << 20, ' '), 4096));
        m_server->answer("/api/synthesize",
                         ScriptedResponse::truncated(200, QByteArray(1 << 20, 'w'), 4096));
        for (int round = 0; round < 10; ++round) {
            QCOMPARE(waitForTask(ApiService::checkSttHealth()), false);
            QCOMPARE(waitForTask(ApiService::listVoices()), QStringList{u"default"_s});
            QCOMPARE(outcomeOf(ApiService::transcribe(audioFile(), u"en"_s)),
                     Outcome::PlatformError);
            QCOMPARE(outcomeOf(ApiService::synthesize(u"hi"_s, u"nova"_s, 1.0)),
                     Outcome::PlatformError);
        }
    }

    void voicesFromAnswer_data() {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<QStringList>("voices");
        const QStringList fallback{u"default"_s};

        // The server's order and repeats are passed on without sorting or merging.
        QTest::newRow("strings in order, duplicates kept")
            << ScriptedResponse::json(200, R"({"voices":["nova","alloy","nova"]})")
            << QStringList{u"nova"_s, u"alloy"_s, u"nova"_s};
        // An empty, absent or null list is a valid answer that means no voices, which differs from
        // the fallback used for a bad answer.
        QTest::newRow("empty array")
            << ScriptedResponse::json(200, R"({"voices":[]})") << QStringList();
        QTest::newRow("voices absent") << ScriptedResponse::json(200, "{}") << QStringList();
        QTest::newRow("voices null")
            << ScriptedResponse::json(200, R"({"voices":null})") << QStringList();
        QTest::newRow("UTF-8 names under application/json")
            << ScriptedResponse::json(200, "{\"voices\":[\"Ren\xc3\xa9\"]}")
            << QStringList{u"René"_s};
        QTest::newRow("the same bytes under text/plain read as ISO-8859-1")
            << ScriptedResponse::text(200, "{\"voices\":[\"Ren\xc3\xa9\"]}", "text/plain")
            << QStringList{u"RenÃ©"_s};
        // One element of the wrong type rejects the whole list; "nova" is not rescued from it.
        QTest::newRow("array holding a number")
            << ScriptedResponse::json(200, R"({"voices":["nova",1]})") << fallback;
        QTest::newRow("array holding null")
            << ScriptedResponse::json(200, R"({"voices":["nova",null]})") << fallback;
        QTest::newRow("voices a string")
            << ScriptedResponse::json(200, R"({"voices":"nova"})") << fallback;
        QTest::newRow("voices an object")
            << ScriptedResponse::json(200, R"({"voices":{}})") << fallback;
        QTest::newRow("top level an array")
            << ScriptedResponse::json(200, R"(["nova"])") << fallback;
        QTest::newRow("top level a string") << ScriptedResponse::json(200, R"("nova")") << fallback;
        QTest::newRow("not JSON") << ScriptedResponse::json(200, "voices: nova") << fallback;
        QTest::newRow("malformed UTF-8")
            << ScriptedResponse::json(200, "{\"voices\":[\"\xff\"]}") << fallback;
        QTest::newRow("500 with a valid list")
            << ScriptedResponse::json(500, R"({"voices":["nova"]})") << fallback;
        // The list itself is fine here, so it is the status other than 200 that brings the
        // fallback.
        QTest::newRow("201 with a valid list")
            << ScriptedResponse::json(201, R"({"voices":["nova"]})") << fallback;
        QTest::newRow("cut off") << ScriptedResponse::truncated(200, R"({"voices":[]})", 5)
                                 << fallback;
    }

    void voicesFromAnswer() {
        QFETCH(ScriptedResponse, response);
        QFETCH(QStringList, voices);
        m_server->answer("/api/voices", response);
        QCOMPARE(waitForTask(ApiService::listVoices()), voices);
        QCOMPARE(m_server->requests().first().method, "GET");
    }

    void baseUrlIsAPlainPrefix_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("trailing slash gives a double slash") << u"/"_s;
        QTest::newRow("path prefix") << u"/speech/v1"_s;
        QTest::newRow("path prefix with trailing slash") << u"/speech/"_s;
    }

    // The paths are appended to the base URL as they are, with no slash added or merged. With the
    // suffix "/speech/" the health probe must ask for "/speech//health".
    void baseUrlIsAPlainPrefix() {
        QFETCH(QString, suffix);
        const QByteArray prefix = suffix.toUtf8();
        m_server->answer(prefix + "/health", ScriptedResponse::text(200, "ok"));
        m_server->answer(prefix + "/api/voices", ScriptedResponse::json(200, "{}"));
        m_server->answer(prefix + "/api/transcribe", ScriptedResponse::json(200, transcriptJson));
        m_server->answer(prefix + "/api/synthesize", ScriptedResponse::text(200, "RIFF"));
        pointBothServicesAt(m_server->url() + suffix);

        QVERIFY(waitForTask(ApiService::checkSttHealth()));
        QVERIFY(waitForTask(ApiService::checkTtsHealth()));
        waitForTask(ApiService::listVoices());
        waitForTask(ApiService::transcribe(audioFile(), u"en"_s));
        waitForTask(ApiService::synthesize(u"hi"_s, u"nova"_s, 1.0));

        QList<QByteArray> targets;
        for (const RecordedRequest &request : m_server->requests())
            targets.append(request.target);
        // The operations ran one after another, so the requests are recorded in call order and the
        // lists can be compared directly. Health appears twice because both services share the
        // server.
        QCOMPARE(targets,
                 (QList<QByteArray>{prefix + "/health", prefix + "/health", prefix + "/api/voices",
                                    prefix + "/api/transcribe", prefix + "/api/synthesize"}));
    }

    // Separates addresses that cannot be parsed, which give FormatError, from those that parse but
    // cannot be used, which give PlatformError. Only the two POST operations let the caller see
    // the difference.
    void unusableAddressFailsEachOperationItsWay_data() {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<Outcome>("postFailure");

        QTest::newRow("not a URL") << u"http://[::1"_s << Outcome::FormatError;
        // Ports end at 65535, so this address already fails as a URL, before any connection is
        // tried.
        QTest::newRow("port out of range") << u"http://127.0.0.1:99999"_s << Outcome::FormatError;
        QTest::newRow("no scheme or host") << u"127.0.0.1"_s << Outcome::PlatformError;
        QTest::newRow("empty") << QString() << Outcome::PlatformError;
        QTest::newRow("unsupported scheme") << u"ftp://127.0.0.1"_s << Outcome::PlatformError;
        QTest::newRow("local files") << u"file:///tmp"_s << Outcome::PlatformError;
        QTest::newRow("nothing listening") << unusedPortUrl() << Outcome::PlatformError;
    }

    void unusableAddressFailsEachOperationItsWay() {
        QFETCH(QString, baseUrl);
        QFETCH(Outcome, postFailure);
        pointBothServicesAt(baseUrl);

        // The probes and the voice list must swallow both kinds of error; an exception escaping
        // here would fail the test.
        QCOMPARE(waitForTask(ApiService::checkSttHealth()), false);
        QCOMPARE(waitForTask(ApiService::checkTtsHealth()), false);
        QCOMPARE(waitForTask(ApiService::listVoices()), QStringList{u"default"_s});
        QCOMPARE(outcomeOf(ApiService::transcribe(audioFile(), u"en"_s)), postFailure);
        QCOMPARE(outcomeOf(ApiService::synthesize(u"hi"_s, u"nova"_s, 1.0)), postFailure);
    }

    void baseUrlIsReadOnceAtTheStart() {
        LocalHttpServer other;
        // The delay of 200 ms keeps the request unanswered while the address is changed below.
        m_server->answer("/api/voices",
                         ScriptedResponse::json(200, R"({"voices":["first"]})").delayed(200));
        other.answer("/api/voices", ScriptedResponse::json(200, R"({"voices":["second"]})"));
        auto running = ApiService::listVoices();
        // The task is already running at this point, so the new address may affect only later
        // calls.
        ApiService::ttsBaseUrl = other.url();
        QCOMPARE(waitForTask(std::move(running)), QStringList{u"first"_s});
        QCOMPARE(other.requests().size(), 0);
    }

    void redirectsFollowedUpToFiveInARow_data() {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("followed");
        QTest::newRow("one") << 1 << true;
        QTest::newRow("five") << 5 << true;
        QTest::newRow("six") << 6 << false;
    }

    // Each operation gets its own chain of the same length. The two POST chains use 307 and 308
    // because those statuses keep the method and body, while the voice list covers 301.
    void redirectsFollowedUpToFiveInARow() {
        QFETCH(int, hops);
        QFETCH(bool, followed);
        m_server->redirectChain("/health", hops, ScriptedResponse::text(200, "ok"));
        m_server->redirectChain("/api/voices", hops,
                                ScriptedResponse::json(200, R"({"voices":["far"]})"), 301);
        m_server->redirectChain("/api/transcribe", hops,
                                ScriptedResponse::json(200, transcriptJson), 307);
        m_server->redirectChain("/api/synthesize", hops, ScriptedResponse::text(200, "RIFF"), 308);

        QCOMPARE(waitForTask(ApiService::checkSttHealth()), followed);
        QCOMPARE(waitForTask(ApiService::listVoices()),
                 followed ? QStringList{u"far"_s} : QStringList{u"default"_s});
        const Outcome expected = followed ? Outcome::Success : Outcome::PlatformError;
        QCOMPARE(outcomeOf(ApiService::transcribe(audioFile(), u"en"_s)), expected);
        QCOMPARE(outcomeOf(ApiService::synthesize(u"hi"_s, u"nova"_s, 1.0)), expected);
        // Each operation stops after its sixth answer at the latest.
        QCOMPARE(m_server->requests().size(), 4 * std::min(hops + 1, 6));
        // A redirect with 307 or 308 sends the same body again.
        QHash<QByteArray, QByteArray> firstBodies;
        for (const RecordedRequest &request : m_server->requests()) {
            const QByteArray operation = request.path().left(request.path().indexOf("/hop"));
            if (operation != "/api/transcribe" && operation != "/api/synthesize")
                continue;
            QCOMPARE(request.method, "POST");
            QVERIFY(!request.body.isEmpty());
            // The first request seen for an operation has no stored body, so the default compares
            // it with itself. It is then stored, and later requests are held against it.
            QCOMPARE(request.body, firstBodies.value(operation, request.body));
            firstBodies.insert(operation, request.body);
        }
    }

    // The address redirects to itself, so only the limit ends the chain: the first request plus
    // five followed redirects make 6.
    void redirectLoopStops() {
        m_server->answer("/api/voices", ScriptedResponse::redirect("/api/voices"));
        QCOMPARE(waitForTask(ApiService::listVoices()), QStringList{u"default"_s});
        QCOMPARE(m_server->requests().size(), 6);
    }

    void seeOtherTurnsAPostIntoAGet() {
        m_server->answer("/api/transcribe", ScriptedResponse::redirect("/result", 303));
        m_server->answer("/result", ScriptedResponse::json(200, transcriptJson));
        QCOMPARE(waitForTask(ApiService::transcribe(audioFile(), u"en"_s)), u"heard"_s);
        // Request 0 is the original POST, so index 1 is the one sent after the redirect.
        const RecordedRequest followUp = m_server->requests().at(1);
        QCOMPARE(followUp.method, "GET");
        QVERIFY(followUp.body.isEmpty());
        // A content type left over from the POST would describe a body that is no longer sent.
        QVERIFY(followUp.header("content-type").isEmpty());
    }

    void noCookiesOrCredentialsAreSent() {
        // The cookie comes with the redirect and is valid for the whole server, so a client that
        // kept cookies would send it on the very next request. The second listVoices() call shows
        // that nothing is remembered between operations either.
        m_server->answer("/api/voices", ScriptedResponse::redirect("/api/voices/next")
                                            .withHeader("Set-Cookie", "session=abc; Path=/"));
        m_server->answer("/api/voices/next",
                         ScriptedResponse::json(200, "{}").withHeader("Set-Cookie", "second=def"));
        waitForTask(ApiService::listVoices());
        waitForTask(ApiService::listVoices());
        // Two calls with one redirect each make 4 requests, which proves that the loop below has
        // something to check.
        QCOMPARE(m_server->requests().size(), 4);
        for (const RecordedRequest &request : m_server->requests()) {
            QCOMPARE(request.headerCount("cookie"), 0);
            QCOMPARE(request.headerCount("authorization"), 0);
        }
    }

    void eachOperationHasItsOwnConnectionAndClosesIt() {
        m_server->answer("/api/voices", ScriptedResponse::json(200, "{}"));
        m_server->answer("/health", ScriptedResponse::text(200, "ok"));
        waitForTask(ApiService::listVoices());
        // A connection kept open for reuse would hold this count at 1 until the time runs out.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections(), 0, 2000);
        waitForTask(ApiService::listVoices());
        // The probes overlap here, so they are checked for sharing a connection with each other as
        // well as with earlier calls.
        auto stt = ApiService::checkSttHealth();
        auto tts = ApiService::checkTtsHealth();
        QVERIFY(waitForTask(std::move(stt)));
        QVERIFY(waitForTask(std::move(tts)));
        // Two voice lists and two probes give 4 connections; any reuse would make the number
        // smaller.
        QCOMPARE(m_server->acceptedConnections(), 4);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections(), 0, 2000);
    }
};

// The test class is declared in a source file, so the moc output included after this has to stay;
// without it the class has no meta-object code and the program does not link.
ORVALIN_TEST_MAIN(TestServiceTransport)
#include "tst_service_transport.moc"
