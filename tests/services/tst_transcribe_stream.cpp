/*
 * Exercises ApiService::transcribeTimed, which reports upload progress, work progress and segments
 * through a listener while the request runs and hands back the whole transcript at the end. Heard
 * collects these reports. Most tests use a held answer: they start the call, wait until the server
 * holds the connection, send chunks by hand and wait for the reports to appear. Others cover plain
 * JSON answers, streams that fail midway and cancelling at different moments.
 */
#include "local_http_server.h"
#include "platform/errors.h"
#include "services/api_exception.h"
#include "services/api_service.h"
#include "task_wait.h"
#include "test_main.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

const QByteArray lineStream = "application/x-ndjson; charset=utf-8";

// An empty total means the service sent null, so the full length is unknown. QCOMPARE on the lists
// uses the defaulted comparison, which is exact for the doubles.
struct Progress {
    double done = 0;
    std::optional<double> total;
    friend bool operator==(const Progress &, const Progress &) = default;
};

// Everything a transcription told its caller while it ran.
struct Heard {
    QList<std::pair<qint64, qint64>> uploads;
    QList<Progress> progress;
    QList<TranscriptSegment> segments;

    // The callbacks capture this, so the Heard object must stay where it is and outlive the
    // transfer. The tests declare it before the running task for that reason. The three lambdas
    // are matched to the listener's members by position.
    TranscriptionListener listener() {
        return {[this](qint64 sent, qint64 total) {
                    uploads.append({sent, total});
                },
                [this](double done, std::optional<double> total) {
                    progress.append({done, total});
                },
                [this](const TranscriptSegment &segment) {
                    segments.append(segment);
                }};
    }
};

// This segment and firstSegmentJson describe the same data, as do the second pair, so a change to
// one side must be made to the other.
const TranscriptSegment firstSegment{
    0.52, 2.31, u"go forward ten meters"_s, {{0.52, 0.8, u"go"_s}, {0.8, 1.3, u"forward"_s}}};
// The JSON for this segment has no "words" key, which has to read as an empty list.
const TranscriptSegment secondSegment{3.0, 4.25, u"déjà vu"_s, {}};
const QByteArray firstSegmentJson =
    R"({"start":0.52,"end":2.31,"text":"go forward ten meters","words":[)"
    R"({"start":0.52,"end":0.8,"word":"go"},{"start":0.8,"end":1.3,"word":"forward"}]})";
const QByteArray secondSegmentJson =
    "{\"start\":3.0,\"end\":4.25,\"text\":\"d\xc3\xa9j\xc3\xa0 vu\"}";
// Built from the two constants above. Globals in one source file are initialised from top to
// bottom, so it must stay below them.
const QByteArray finalJson = R"({"text":"go forward ten meters déjà vu","duration":4.5,)"
                             R"("segments":[)"
                             + firstSegmentJson + "," + secondSegmentJson + "]}";

} // namespace

// Lets Transcript serve as a column type in plainAnswers_data. The macro has to stand outside the
// unnamed namespace, as it specialises a Qt template.
Q_DECLARE_METATYPE(Transcript)

class TestTranscribeStream : public QObject {
    Q_OBJECT

    QTemporaryDir m_files;
    std::unique_ptr<LocalHttpServer> m_server;
    QString m_audio;

    // resize() sets the length without writing the content, which keeps the 256 MiB file of the
    // cancel test cheap. The bytes read back as zeros.
    QString writeAudio(const QString &name, qint64 size) {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
            qFatal("cannot write the audio fixture");
        return path;
    }

private slots:
    // No answer is scripted here, so each test has to set its own before it starts a call.
    void init() {
        m_server = std::make_unique<LocalHttpServer>();
        ApiService::sttBaseUrl = m_server->url();
        m_audio = writeAudio(u"talk.wav"_s, 4096);
    }

    // Lines arrive whole, split across chunks and several to a chunk; each reaches the caller
    // before the answer ends.
    void streamedAnswerIsToldAsItArrives() {
        m_server->answer("/api/transcribe", ScriptedResponse::held(200, lineStream));
        Heard heard;
        auto running = ApiService::transcribeTimed(m_audio, u"en"_s, heard.listener());
        // The server holds once it has the request and waits for chunks; the checks on the
        // recorded request below rely on that.
        QTRY_VERIFY(m_server->holding());
        QCOMPARE(m_server->requests().first().header("accept"),
                 "application/x-ndjson, application/json");
        QVERIFY(!heard.uploads.isEmpty());
        QCOMPARE(heard.uploads.last().first, heard.uploads.last().second);
        // The total counts the whole multipart body, not just the 4096 bytes of audio.
        QCOMPARE(heard.uploads.last().second, m_server->requests().first().body.size());

        // A raw string does not translate \n, so the line end is a separate ordinary literal.
        m_server->sendChunk(R"({"progress":{"done":1.5,"total":4.5}})"
                            "\n");
        QTRY_COMPARE(heard.progress, (QList<Progress>{{1.5, 4.5}}));

        // The cut falls after {"start":0.52,"end": and so in the middle of a JSON value; the
        // reader has to keep the piece until the line is complete. That line ends in CR LF, which
        // must work as well as LF.
        m_server->sendChunk("{\"segment\":" + firstSegmentJson.left(20));
        m_server->sendChunk(firstSegmentJson.mid(20) + "}\r\n");
        QTRY_COMPARE(heard.segments, QList<TranscriptSegment>{firstSegment});

        // One chunk carries two lines and an empty one, which is skipped. The null total must
        // arrive as an empty optional.
        m_server->sendChunk(R"({"progress":{"done":3.0,"total":null}})"
                            "\n{\"segment\":"
                            + secondSegmentJson + "}\n\n");
        QTRY_COMPARE(heard.segments, (QList<TranscriptSegment>{firstSegment, secondSegment}));
        // No waiting is needed: the progress line came before the segment that has just been seen.
        QCOMPARE(heard.progress, (QList<Progress>{{1.5, 4.5}, {3.0, std::nullopt}}));

        // The last line may end the body without a line end.
        m_server->sendChunk(finalJson);
        m_server->endChunks();
        const std::optional<Transcript> transcript = waitForTask(std::move(running));
        QVERIFY(transcript);
        QCOMPARE(transcript->text, u"go forward ten meters déjà vu"_s);
        QCOMPARE(transcript->duration, std::optional(4.5));
        QCOMPARE(transcript->segments, (QList<TranscriptSegment>{firstSegment, secondSegment}));
    }

    // A whole stream longer than a plain answer may be is read, as only each line is bounded.
    void longStreamOfShortLines() {
        const QByteArray line =
            "{\"segment\":{\"start\":1,\"end\":2,\"text\":\"" + QByteArray(400, 'a') + "\"}}\n";
        // A line is 38 + 400 + 4 = 442 bytes, so 3145728 / 442 gives 7117 lines. The final line
        // brings the body to 3145730 bytes, just above 3 MiB.
        const int count = int((3 << 20) / line.size());
        QByteArray body;
        for (int i = 0; i < count; ++i)
            body += line;
        body += R"({"text":"done"})"
                "\n";
        m_server->answer("/api/transcribe", ScriptedResponse::text(200, body, lineStream));
        Heard heard;
        const auto transcript =
            waitForTask(ApiService::transcribeTimed(m_audio, u"en"_s, heard.listener()));
        QCOMPARE(heard.segments.size(), count);
        QCOMPARE(transcript->text, u"done"_s);
        // The last line has no segments of its own, so the transcript must keep those that were
        // streamed.
        QCOMPARE(transcript->segments.size(), count);
    }

    void streamFailures_data() {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("segmentsBefore");

        QTest::newRow("an error line after progress")
            << QList<QByteArray>{R"({"progress":{"done":1,"total":9}})"
                                 "\n{\"segment\":"
                                     + firstSegmentJson + "}\n",
                                 R"({"error":"The audio could not be decoded past 0:03."})"
                                 "\n"}
            << u"The audio could not be decoded past 0:03."_s << 1;
        // This line is 1048596 bytes long and has no line end. The first 300000 bytes are within
        // the bound and the second chunk crosses it, so the limit must apply to the collected,
        // still unfinished line.
        const QByteArray huge = "{\"segment\":{\"text\":\"" + QByteArray(1 << 20, 'a');
        QTest::newRow("a line over 1 MiB") << QList<QByteArray>{huge.left(300000), huge.mid(300000)}
                                           << u"The service sent a line longer than 1 MiB"_s << 0;
        QTest::newRow("a line that is not JSON")
            << QList<QByteArray>{"progress 50%\n"} << u"The response is not JSON"_s << 0;
        // An orderly end of the body is not enough for success; the line with the full text has to
        // have come.
        QTest::newRow("the stream ends without its transcript")
            << QList<QByteArray>{"{\"segment\":" + firstSegmentJson + "}\n"}
            << u"The transcription answer ended before its transcript"_s << 1;
    }

    void streamFailures() {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QString, error);
        QFETCH(int, segmentsBefore);
        m_server->answer("/api/transcribe", ScriptedResponse::held(200, lineStream));
        Heard heard;
        auto running = ApiService::transcribeTimed(m_audio, u"en"_s, heard.listener());
        QTRY_VERIFY(m_server->holding());
        for (const QByteArray &chunk : chunks)
            m_server->sendChunk(chunk);
        // An answer that ends is read to its end; one that fails on the way is dropped by the
        // client.
        m_server->endChunks();
        try {
            waitForTask(std::move(running));
            QFAIL("expected a failure");
        } catch (const ApiException &) {
            // ApiException stands for a status other than 200. Here the status was 200 and the
            // failure came later, so it has to be another type.
            QFAIL("a failure after the head is not an ApiException");
        } catch (const PlatformError &failure) {
            // Only the start is compared, which leaves room for details after it.
            QVERIFY2(failure.text().startsWith(error), qPrintable(failure.text()));
        }
        // Segments reported before the failure stay reported; none is added by the failure.
        QCOMPARE(heard.segments.size(), segmentsBefore);
        // The server notices the client closing only once events are processed, hence the retrying
        // form.
        QTRY_COMPARE(m_server->openConnections(), 0);
    }

    void plainAnswers_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Transcript>("expected");

        QTest::newRow("text only")
            << QByteArray(R"({"text":"hello there"})") << Transcript{u"hello there"_s, {}, {}};
        QTest::newRow("timed") << finalJson
                               << Transcript{u"go forward ten meters déjà vu"_s,
                                             4.5,
                                             {firstSegment, secondSegment}};
        // The duration is a string and the segment lacks start and end. Both are dropped without
        // an error, and the text survives.
        QTest::newRow("segments of another shape are left out")
            << QByteArray(R"({"text":"hi","duration":"long","segments":[{"from":0,"text":"hi"}]})")
            << Transcript{u"hi"_s, {}, {}};
    }

    void plainAnswers() {
        QFETCH(QByteArray, body);
        QFETCH(Transcript, expected);
        m_server->answer("/api/transcribe", ScriptedResponse::json(200, body));
        Heard heard;
        const auto transcript =
            waitForTask(ApiService::transcribeTimed(m_audio, u"en"_s, heard.listener()));
        QVERIFY(transcript);
        QCOMPARE(*transcript, expected);
        // A plain answer gives its segments in the result alone, even when it has some; the
        // listener hears nothing of them.
        QVERIFY(heard.progress.isEmpty());
        QVERIFY(heard.segments.isEmpty());
        // The scripted answer serves a second request, which shows that the untimed call returns
        // the same text.
        QCOMPARE(waitForTask(ApiService::transcribe(m_audio, u"en"_s)), expected.text);
    }

    // However the cancel comes, the connection is closed, the request is not sent again and the
    // caller is answered with nothing rather than an error.
    void cancelEndsTheTransfer_data() {
        QTest::addColumn<QString>("moment");
        QTest::newRow("before it starts") << u"before"_s;
        QTest::newRow("during the upload, from the progress report") << u"upload"_s;
        QTest::newRow("while the service works") << u"work"_s;
        QTest::newRow("from within a segment report") << u"segment"_s;
    }

    void cancelEndsTheTransfer() {
        QFETCH(QString, moment);
        auto cancel = std::make_shared<CancelToken>();
        Heard heard;
        TranscriptionListener listener = heard.listener();
        QString audio = m_audio;
        if (moment == "before"_L1) {
            cancel->cancel();
        } else if (moment == "upload"_L1) {
            // Far more than the socket buffers hold, so the upload is still going.
            audio = writeAudio(u"long.wav"_s, qint64(256) << 20);
            // This replaces the callback made by Heard, so it has to do the recording itself. The
            // token is captured as a shared pointer and lives as long as the callback. Waiting for
            // sent > 0 makes sure the cancel falls after some bytes have gone out.
            listener.uploaded = [&heard, cancel](qint64 sent, qint64 total) {
                heard.uploads.append({sent, total});
                if (sent > 0)
                    cancel->cancel();
            };
        } else if (moment == "segment"_L1) {
            listener.segmentArrived = [&heard, cancel](const TranscriptSegment &segment) {
                heard.segments.append(segment);
                cancel->cancel();
            };
        }
        m_server->answer("/api/transcribe", ScriptedResponse::held(200, lineStream));
        auto running = ApiService::transcribeTimed(audio, u"en"_s, listener, cancel);
        // In the other two cases the request is never complete, so the server would not come to
        // hold and the wait would time out.
        if (moment == "work"_L1 || moment == "segment"_L1) {
            QTRY_VERIFY(m_server->holding());
            // Both segments are in one chunk, so the cancel made in the first report must also
            // stop lines that have already arrived.
            m_server->sendChunk(R"({"progress":{"done":1,"total":9}})"
                                "\n{\"segment\":"
                                + firstSegmentJson + "}\n{\"segment\":" + secondSegmentJson
                                + "}\n");
            if (moment == "work"_L1) {
                QTRY_COMPARE(heard.progress.size(), 1);
                cancel->cancel();
            }
        }
        // A cancelled call returns an empty optional; an exception here would fail the test.
        QVERIFY(!waitForTask(std::move(running)));
        QTRY_COMPARE(m_server->openConnections(), 0);
        QVERIFY(m_server->acceptedConnections() <= 1);
        QVERIFY(m_server->requests().size() <= 1);
        if (moment == "before"_L1)
            QCOMPARE(m_server->acceptedConnections(), 0);
        if (moment == "upload"_L1) {
            // The server lists a request only when it is complete, and this upload was broken off
            // on its single connection.
            QVERIFY(m_server->requests().isEmpty());
            QCOMPARE(m_server->acceptedConnections(), 1);
        }
        if (moment == "segment"_L1)
            QCOMPARE(heard.segments.size(), 1); // nothing after the cancel
        // False means that no client is left to receive the chunk.
        QVERIFY(!m_server->sendChunk("late\n"));
    }
};

ORVALIN_TEST_MAIN(TestTranscribeStream)
#include "tst_transcribe_stream.moc"
