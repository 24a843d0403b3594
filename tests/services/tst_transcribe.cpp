/*
 * Uploads audio files with ApiService::transcribe to a local HTTP server and checks the multipart
 * request byte for byte, then how each answer turns into a transcript or an exception. init()
 * starts a server for every row with a default answer of "ok", which tests about the request keep
 * and tests about the answer replace. writeAudio puts the fixtures in a temporary folder shared by
 * the whole run. The boundary differs from request to request, so boundaryOf reads it from the
 * recorded header and the expected body is rebuilt around it.
 */
#include "local_http_server.h"
#include "platform/errors.h"
#include "services/api_exception.h"
#include "services/api_service.h"
#include "task_wait.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

const QByteArray crlf = "\r\n";

// Three rounds of all 256 values give 768 bytes with zeros, CR and LF among them, and the 22 byte
// tail imitates a closing boundary line. An upload that treats the file as text, stops at a zero
// byte or rewrites line ends would change these 790 bytes.
QByteArray everyByteValue() {
    QByteArray bytes;
    for (int round = 0; round < 3; ++round) {
        for (int value = 0; value < 256; ++value)
            bytes += char(value);
    }
    return bytes + "\r\n--not-a-boundary--\r\n";
}

// The boundary from the request's content-type header, checked for length and alphabet.
QByteArray boundaryOf(const RecordedRequest &request) {
    const QByteArray prefix = "multipart/form-data; boundary=";
    const QByteArray contentType = request.header("content-type");
    // An empty result means a missing or malformed boundary, so callers check isEmpty() before
    // they use it.
    if (!contentType.startsWith(prefix))
        return {};
    const QByteArray boundary = contentType.mid(prefix.size());
    // 19 letters or hyphens and then 51 characters from the wider set make 70, the longest
    // boundary multipart allows. The length sums in multipartRequestByteForByte depend on it.
    static const QRegularExpression shape(u"^[A-Za-z-]{19}[+_\\-.0-9A-Za-z]{51}$"_s);
    // Latin-1 maps each byte to one character, so the counts in the pattern are counts of bytes.
    return shape.match(QString::fromLatin1(boundary)).hasMatch() ? boundary : QByteArray();
}

} // namespace

class TestTranscribe : public QObject {
    Q_OBJECT

    QTemporaryDir m_files;
    std::unique_ptr<LocalHttpServer> m_server;

    // Opening for writing truncates, so a name used again replaces the earlier file. The QFile
    // closes on return, before the path is read by the upload. Failure aborts the program because
    // QVERIFY ends in a bare return and cannot be used in a function that returns a value.
    QString writeAudio(const QString &name, const QByteArray &bytes) {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the audio fixture");
        return path;
    }

private slots:
    void init() {
        m_server = std::make_unique<LocalHttpServer>();
        m_server->answer("/api/transcribe", ScriptedResponse::json(200, R"({"text":"ok"})"));
        ApiService::sttBaseUrl = m_server->url();
    }

    void multipartRequestByteForByte_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("fieldHeaders");
        QTest::addColumn<QByteArray>("quotedFileName");

        // These blocks end with the line end of their last header; the empty line that closes the
        // header section is added in the test itself.
        const QByteArray disposition = R"(content-disposition: form-data; name="language")" + crlf;
        const QByteArray textHeaders = "content-type: text/plain; charset=utf-8" + crlf
                                       + "content-transfer-encoding: binary" + crlf;
        QTest::newRow("plain value")
            << u"en"_s << u"clip.wav"_s << disposition << QByteArray(R"("clip.wav")");
        // An empty value gets the extra text headers just as a value beyond ASCII does, while a
        // plain ASCII one has the disposition alone.
        QTest::newRow("empty value") << QString() << u"clip.wav"_s << disposition + textHeaders
                                     << QByteArray(R"("clip.wav")");
        QTest::newRow("value above U+007F")
            << u"español"_s << u"clip.wav"_s << disposition + textHeaders
            << QByteArray(R"("clip.wav")");
        // The value travels in the part's body, where quotes and line breaks have no special
        // meaning. Only the file name, which sits inside a quoted header parameter, is escaped.
        QTest::newRow("quotes and line breaks in a value stay as they are")
            << u"a\"b\r\nc"_s << u"clip.wav"_s << disposition << QByteArray(R"("clip.wav")");
        QTest::newRow("double quotes in the file name")
            << u"en"_s << u"say \"hi\".wav"_s << disposition << QByteArray(R"("say %22hi%22.wav")");
        // Each kind of line break becomes one %0D%0A. The CR LF pair has to be replaced as a unit:
        // handling its two characters separately would give %0D%0A twice after the a.
        QTest::newRow("CR LF, lone CR and lone LF in the file name")
            << u"en"_s << u"a\r\nb\rc\nd.wav"_s << disposition
            << QByteArray(R"("a%0D%0Ab%0D%0Ac%0D%0Ad.wav")");
        QTest::newRow("file name above U+007F") << u"en"_s << u"grabación.wav"_s << disposition
                                                << QByteArray("\"grabaci\xc3\xb3n.wav\"");
    }

    void multipartRequestByteForByte() {
        QFETCH(QString, language);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, fieldHeaders);
        QFETCH(QByteArray, quotedFileName);
        const QByteArray audio = everyByteValue();
        const QString path = writeAudio(fileName, audio);

        // "ok" comes from the default answer set in init().
        QCOMPARE(waitForTask(ApiService::transcribe(path, language)), u"ok"_s);

        QCOMPARE(m_server->requests().size(), 1);
        const RecordedRequest request = m_server->requests().first();
        QCOMPARE(request.method, "POST");
        QCOMPARE(request.target, "/api/transcribe");
        QCOMPARE(request.headerCount("content-type"), 1);
        const QByteArray boundary = boundaryOf(request);
        // On failure the message shows the header as it was received.
        QVERIFY2(!boundary.isEmpty(), request.header("content-type").constData());
        // The header name is in lower case here, and the raw search fixes that.
        QVERIFY(request.head.contains("\r\ncontent-type: multipart/form-data; boundary="));
        QCOMPARE(request.headerCount("content-length"), 1);
        QCOMPARE(request.header("content-length").toLongLong(), request.body.size());
        QVERIFY(request.header("transfer-encoding").isEmpty());
        QCOMPARE(request.headerCount("accept"), 1);
        // The plain call also offers the line by line format, the same header that transcribeTimed
        // sends.
        QCOMPARE(request.header("accept"), "application/x-ndjson, application/json");

        // The second line end in a row forms the empty line between the headers and the content of
        // a part.
        const QByteArray fieldHeaderBlock = fieldHeaders + crlf;
        const QByteArray fileHeaderBlock = "content-type: application/octet-stream" + crlf
                                           + R"(content-disposition: form-data; name="audio"; )"
                                           + "filename=" + quotedFileName + crlf + crlf;
        const QByteArray value = language.toUtf8();
        // The order of the parts is fixed as well: the language comes first, the audio second.
        QCOMPARE(request.body, "--" + boundary + crlf + fieldHeaderBlock + value + crlf + "--"
                                   + boundary + crlf + fileHeaderBlock + audio + crlf + "--"
                                   + boundary + "--" + crlf);
        // 76 bytes per part for its boundary line and trailing line end, 76 for the closing line.
        QCOMPARE(request.body.size(), 76 + fieldHeaderBlock.size() + value.size() + 76
                                          + fileHeaderBlock.size() + audio.size() + 76);
    }

    void boundaryIsNewForEachRequest() {
        const QString path = writeAudio(u"again.wav"_s, "RIFF");
        waitForTask(ApiService::transcribe(path, u"en"_s));
        waitForTask(ApiService::transcribe(path, u"en"_s));
        const auto requests = m_server->requests();
        QCOMPARE(requests.size(), 2);
        // Both boundaries must be found first. If just one lookup came back empty, the two would
        // differ and the last check would pass for the wrong reason.
        QVERIFY(!boundaryOf(requests[0]).isEmpty());
        QVERIFY(!boundaryOf(requests[1]).isEmpty());
        QVERIFY(boundaryOf(requests[0]) != boundaryOf(requests[1]));
    }

    void emptyAndLargeFilesKeepTheirExactLength_data() {
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("empty") << qsizetype(0);
        // The 17 extra bytes keep the size, 3145745, from being a multiple of any power of two
        // buffer, so the last read is a short one.
        QTest::newRow("several read chunks") << qsizetype(3 * 1024 * 1024 + 17);
    }

    void emptyAndLargeFilesKeepTheirExactLength() {
        QFETCH(qsizetype, size);
        QByteArray audio(size, '\0');
        // The values repeat every 251 bytes, starting 0, 138, 25. As 251 divides no power of two,
        // a block of such a size that is lost, doubled or swapped shifts the pattern and shows up
        // in the comparison.
        for (qsizetype i = 0; i < size; ++i)
            audio[i] = char((i * 7919) % 251);
        const QString path = writeAudio(u"sized.wav"_s, audio);
        waitForTask(ApiService::transcribe(path, u"en"_s));
        const RecordedRequest request = m_server->requests().first();
        QCOMPARE(request.header("content-length").toLongLong(), request.body.size());
        const QByteArray boundary = boundaryOf(request);
        // For the empty file the two line ends stand side by side: the first closes the part's
        // headers and the second precedes the closing boundary.
        QVERIFY(
            request.body.endsWith(QByteArray(crlf + audio + crlf + "--" + boundary + "--" + crlf)));
    }

    void unreadableFileFailsBeforeAnythingIsSent_data() {
        QTest::addColumn<QString>("path");
        // Data functions run before init(), so rows may use m_files, which lives as long as the
        // test object, but not the server of the row to come.
        QTest::newRow("missing") << m_files.filePath(u"missing.wav"_s);
        // A directory exists but has no bytes to upload, so a check for existence alone would let
        // it through.
        QTest::newRow("a directory") << m_files.path();
    }

    void unreadableFileFailsBeforeAnythingIsSent() {
        QFETCH(QString, path);
        try {
            waitForTask(ApiService::transcribe(path, u"en"_s));
            QFAIL("expected a PlatformError");
        } catch (const ApiException &) {
            QFAIL("a file error is not an ApiException");
        } catch (const PlatformError &error) {
            // The message has to name the file, so that the user can tell which one failed.
            QVERIFY2(error.text().contains(path), qPrintable(error.text()));
        }
        QCOMPARE(m_server->acceptedConnections(), 0);
    }

    void fileThatShrinksWhileSendingFails() {
        const QString path = writeAudio(u"shrinking.wav"_s, QByteArray(4 << 20, 'x'));
        auto running = ApiService::transcribe(path, u"en"_s);
        // The size has been taken and announced; the file now loses most of its bytes.
        QVERIFY(QFile::resize(path, 1000));
        QVERIFY_THROWS_EXCEPTION(PlatformError, waitForTask(std::move(running)));
        // The server may have recorded no request at all, and then there is nothing to compare. If
        // it did record one, the body must have its announced length.
        for (const RecordedRequest &request : m_server->requests())
            QCOMPARE(request.header("content-length").toLongLong(), request.body.size());
    }

    void transcriptFromAnswer_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<QString>("error"); // the expected error type, empty for success

        QTest::newRow("text") << QByteArray(R"({"text":"hello there"})") << u"hello there"_s
                              << QString();
        QTest::newRow("UTF-8 text")
            << QByteArray("{\"text\":\"d\xc3\xa9j\xc3\xa0 vu\"}") << u"déjà vu"_s << QString();
        // A missing or null text is a successful but empty transcript; a text of another type is a
        // TypeError.
        QTest::newRow("text absent")
            << QByteArray(R"({"language":"en"})") << QString() << QString();
        QTest::newRow("text null") << QByteArray(R"({"text":null})") << QString() << QString();
        QTest::newRow("text a number")
            << QByteArray(R"({"text":5})") << QString() << u"TypeError"_s;
        QTest::newRow("text an array")
            << QByteArray(R"({"text":["a"]})") << QString() << u"TypeError"_s;
        QTest::newRow("top level an array")
            << QByteArray(R"(["text"])") << QString() << u"TypeError"_s;
        QTest::newRow("top level a string")
            << QByteArray(R"("text")") << QString() << u"TypeError"_s;
        QTest::newRow("not JSON") << QByteArray("text: hello") << QString() << u"FormatError"_s;
        QTest::newRow("empty body") << QByteArray() << QString() << u"FormatError"_s;
        // 0xc3 needs a continuation byte, and the quote after it is not one.
        QTest::newRow("malformed UTF-8")
            << QByteArray("{\"text\":\"\xc3\"}") << QString() << u"FormatError"_s;
    }

    void transcriptFromAnswer() {
        QFETCH(QByteArray, body);
        QFETCH(QString, transcript);
        QFETCH(QString, error);
        m_server->answer("/api/transcribe", ScriptedResponse::json(200, body));
        const QString path = writeAudio(u"speech.wav"_s, "RIFF");
        try {
            QCOMPARE(waitForTask(ApiService::transcribe(path, u"en"_s)), transcript);
            // Reached when the call returned normally, which is wrong for a row that names an
            // error.
            QVERIFY2(error.isEmpty(), "expected a failure");
        } catch (const TypeError &) {
            QCOMPARE(u"TypeError"_s, error);
        } catch (const FormatError &) {
            QCOMPARE(u"FormatError"_s, error);
        }
    }

    void otherStatusRaisesApiException_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("text");

        QTest::newRow("404 with a body")
            << 404 << QByteArray("no such model\nsecond line") << QByteArray("text/plain")
            << u"ApiException: STT failed (404)\nno such model\nsecond line"_s;
        QTest::newRow("500 with an empty body")
            << 500 << QByteArray() << QByteArray() << u"ApiException: STT failed (500)\n"_s;
        QTest::newRow("201 is not success")
            << 201 << QByteArray(R"({"text":"x"})") << QByteArray("application/json")
            << u"ApiException: STT failed (201)\n{\"text\":\"x\"}"_s;
        // An answer without a body still ends the text with the line break after the status.
        QTest::newRow("204 is not success")
            << 204 << QByteArray() << QByteArray() << u"ApiException: STT failed (204)\n"_s;
        // The 401 must come through like other statuses, with its body, and not end in a wait for
        // a login.
        QTest::newRow("401 without credentials to offer")
            << 401 << QByteArray("sign in first") << QByteArray("text/plain")
            << u"ApiException: STT failed (401)\nsign in first"_s;
        QTest::newRow("unusual status")
            << 599 << QByteArray("odd") << QByteArray() << u"ApiException: STT failed (599)\nodd"_s;
        QTest::newRow("body decoded by its charset")
            << 422 << QByteArray("langue inconnue: \xc3\xa9")
            << QByteArray("text/plain; charset=utf-8")
            << u"ApiException: STT failed (422)\nlangue inconnue: é"_s;
        // The same two bytes that read as é with charset=utf-8 become Ã and © here, one character
        // for each byte.
        QTest::newRow("body without charset read as ISO-8859-1")
            << 400 << QByteArray("\xc3\xa9") << QByteArray("text/plain")
            << u"ApiException: STT failed (400)\nÃ©"_s;
    }

    void otherStatusRaisesApiException() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, text);
        m_server->answer("/api/transcribe", ScriptedResponse::text(status, body, contentType));
        const QString path = writeAudio(u"speech.wav"_s, "RIFF");
        try {
            waitForTask(ApiService::transcribe(path, u"en"_s));
            QFAIL("expected an ApiException");
        } catch (const ApiException &error) {
            // message() is the first line without the type name; toString() puts the name before
            // it and the body after it.
            QCOMPARE(error.message(), u"STT failed (%1)"_s.arg(status));
            QCOMPARE(error.toString(), text);
            QCOMPARE(errorText(error), text);
        }
    }

    // 0xff occurs nowhere in valid UTF-8. The charset in the header matters: without it the body
    // would be read as ISO-8859-1, where every byte is a character, and no decoding error could
    // arise.
    void undecodableErrorBodyRaisesFormatError() {
        m_server->answer("/api/transcribe",
                         ScriptedResponse::text(500, "bad \xff byte", "text/plain; charset=utf-8"));
        const QString path = writeAudio(u"speech.wav"_s, "RIFF");
        QVERIFY_THROWS_EXCEPTION(FormatError, waitForTask(ApiService::transcribe(path, u"en"_s)));
    }

    void bodyIsSentAgainAfterRedirectKeepingTheMethod() {
        // Status 307 obliges the client to repeat the method and the body, where 303 would turn
        // the request into a GET.
        m_server->answer("/api/transcribe", ScriptedResponse::redirect("/moved", 307));
        m_server->answer("/moved", ScriptedResponse::json(200, R"({"text":"moved"})"));
        const QString path = writeAudio(u"speech.wav"_s, everyByteValue());
        QCOMPARE(waitForTask(ApiService::transcribe(path, u"en"_s)), u"moved"_s);
        const auto requests = m_server->requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[1].method, "POST");
        QCOMPARE(requests[1].target, "/moved");
        // Equal bodies mean the same boundary as well, so the upload is replayed from its start
        // and not built anew.
        QCOMPARE(requests[1].body, requests[0].body);
    }

    void answerCutShortFails() {
        // Nine of the 19 bytes are let through, which leaves {"text":" and an open string. The
        // missing bytes have to be noticed before the parser sees this fragment.
        m_server->answer("/api/transcribe",
                         ScriptedResponse::truncated(200, R"({"text":"complete"})", 9));
        const QString path = writeAudio(u"speech.wav"_s, "RIFF");
        try {
            waitForTask(ApiService::transcribe(path, u"en"_s));
            // The FormatError handler stands first because handlers are tried in order; it catches
            // a parse attempt even if the type derives from PlatformError.
            QFAIL("expected a PlatformError");
        } catch (const FormatError &error) {
            QFAIL(qPrintable(u"a cut answer was parsed: "_s + error.text()));
        } catch (const PlatformError &) {
        }
    }
};

ORVALIN_TEST_MAIN(TestTranscribe)
#include "tst_transcribe.moc"
