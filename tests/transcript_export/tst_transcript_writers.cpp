/*
 * Checks how transcript segments become subtitle cues and how each writer turns a transcript into
 * bytes. One table of segment lists and expected cue start times feeds two tests: one inspects the
 * cues directly, the other writes SubRip and WebVTT files and has FFmpeg read the times back. The
 * remaining tests cover escaping, paragraph breaks and JSON, and compare each format with a stored
 * file.
 */
#include "test_main.h"
#include "transcript_export/subtitle_cues.h"
#include "transcript_export/transcript_writers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;

// The data tables pass segment lists through QMetaType, both in addColumn and in QFETCH.
Q_DECLARE_METATYPE(QList<TranscriptSegment>)

namespace {
TranscriptSegment segment(double start, double end, const QString &text) {
    return {start, end, text, {}};
}

// A segment whose words each last one second, one after the other from `start`.
TranscriptSegment wordPerSecond(double start, const QStringList &words) {
    // The segment ends when its last word does: ten words from 1.0 give a segment from 1.0 to
    // 11.0, with the first word at 1.0 to 2.0.
    TranscriptSegment timed{start, start + double(words.size()), words.join(u' '), {}};
    for (qsizetype i = 0; i < words.size(); ++i)
        timed.words.append({start + double(i), start + double(i + 1), words.at(i)});
    return timed;
}

QStringList repeated(const QString &word, int times) {
    QStringList words;
    for (int i = 0; i < times; ++i)
        words.append(word);
    return words;
}

// The start times of the cues FFmpeg reads from `file`, written back out as `outputFormat`.
QList<qint64> startsReadByFfmpeg(const QString &ffmpeg, const QString &file,
                                 const QString &outputFormat) {
    QProcess process;
    process.start(ffmpeg, {u"-v"_s, u"error"_s, u"-i"_s, file, u"-f"_s, outputFormat, u"-"_s});
    // Any failure, including one to start or a run beyond 60 seconds, gives an empty list. Each
    // row of the table expects at least one start, so the caller's comparison then fails.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning() << "ffmpeg failed:" << process.readAllStandardError();
        return {};
    }
    // FFmpeg leaves out the hours of WebVTT times below one hour.
    static const QRegularExpression timing(uR"(^(?:(\d+):)?(\d\d):(\d\d)[.,](\d\d\d) --> )"_s,
                                           QRegularExpression::MultilineOption);
    QList<qint64> starts;
    auto matches = timing.globalMatch(QString::fromUtf8(process.readAllStandardOutput()));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Milliseconds from hours, minutes, seconds and thousandths: 09:59:59,500 gives (9 * 60 +
        // 59) * 60 + 59 = 35999 seconds, so 35999500. When the hours are left out, the first
        // capture is empty and converts to 0.
        starts.append(((match.captured(1).toLongLong() * 60 + match.captured(2).toLongLong()) * 60
                       + match.captured(3).toLongLong())
                          * 1000
                      + match.captured(4).toLongLong());
    }
    return starts;
}

// The stored files are compared with this transcript byte for byte, so a change here needs new
// fixtures. It holds an ampersand, an accented letter and word times, and its duration runs past
// the end of the last segment.
Transcript smallTranscript() {
    Transcript transcript;
    transcript.text = u"Salt & pepper. Café at noon."_s;
    transcript.duration = 6.5;
    transcript.segments = {
        {0.52,
         2.31,
         u"Salt & pepper."_s,
         {{0.52, 1.1, u"Salt"_s}, {1.1, 1.3, u"&"_s}, {1.3, 2.31, u"pepper."_s}}},
        {4.5,
         6.25,
         u"Café at noon."_s,
         {{4.5, 5.0, u"Café"_s}, {5.0, 5.3, u"at"_s}, {5.3, 6.25, u"noon."_s}}},
    };
    return transcript;
}
} // namespace

class TestTranscriptWriters : public QObject {
    Q_OBJECT
private slots:
    void cues_data() {
        QTest::addColumn<QList<TranscriptSegment>>("segments");
        QTest::addColumn<QList<qint64>>("starts");

        // The cue starts at 9:59:59.5 and ends at 10:00:02, so the hour field grows to two
        // significant digits within one cue.
        QTest::newRow("hours past 9")
            << QList{segment(35999.5, 36002.0, u"Ten hours in"_s)} << QList<qint64>{35999500};
        // Ten words run from 1 s to 11 s. The first cue takes seven of them, up to 8 s, which is
        // exactly the longest allowed; the other three start the second cue at 8000.
        QTest::newRow("longer than 7 s, split at word times")
            << QList{wordPerSecond(1.0, repeated(u"word"_s, 10))} << QList<qint64>{1000, 8000};
        // Without word times the duration is shared out by characters: each of the four equal
        // words gets 3.5 s, so the third one starts at 7000.
        QTest::newRow("longer than 7 s without word times, split by characters")
            << QList{segment(0.0, 14.0, u"aaaa bbbb cccc dddd"_s)} << QList<qint64>{0, 7000};
        // The text has 58 characters, so it needs two lines, but at 3 s it still fits one cue.
        QTest::newRow("one line over 42 characters wraps") << QList{segment(
            1.0, 4.0, u"This sentence is rather longer than a single subtitle line"_s)}
                                                           << QList<qint64>{1000};
        // 4-character words fit eight to a line, so sixteen to a cue; each lasts 0.2 s.
        QTest::newRow("more than two lines splits by characters")
            << QList{segment(0.0, 6.0, repeated(u"abcd"_s, 30).join(u' '))}
            << QList<qint64>{0, 3200};
        // Special characters must not affect the timing. What they turn into in WebVTT is checked
        // separately below.
        QTest::newRow("ampersand, angle brackets and an arrow")
            << QList{segment(2.0, 4.0, u"Tom & Jerry <b>bold</b> --> then <3"_s)}
            << QList<qint64>{2000};
        // The blank segment leaves a gap: the third segment keeps its own start of 2000 and is not
        // pulled back to 1000.
        QTest::newRow("empty segment gives no cue")
            << QList{segment(0.0, 1.0, u"hello"_s), segment(1.0, 2.0, u"  "_s),
                     segment(2.0, 3.0, u"world"_s)}
            << QList<qint64>{0, 2000};
        QTest::newRow("non-ASCII text")
            << QList{segment(0.5, 2.0, u"Grüße aus Köln — 東京 😀"_s)} << QList<qint64>{500};
        // The second segment asks for 1.5 s but the first still runs until 2.0 s, so its start
        // moves to 2000.
        QTest::newRow("overlapping segments are laid end to end")
            << QList{segment(0.0, 2.0, u"first"_s), segment(1.5, 3.0, u"second"_s)}
            << QList<qint64>{0, 2000};
        // The word is cut into lines of 42 characters. Two lines make 84 of the 100 characters, so
        // the second cue starts at 0.84 * 3 s = 2.52 s.
        QTest::newRow("a word longer than a line")
            << QList{segment(0.0, 3.0, QString(100, u'x'))} << QList<qint64>{0, 2520};
    }

    // What both subtitle formats promise, whatever the segments.
    void cues() {
        QFETCH(QList<TranscriptSegment>, segments);
        QFETCH(QList<qint64>, starts);

        const QList<SubtitleCue> cues = subtitleCues(segments);
        QList<qint64> cueStarts;
        milliseconds previousEnd{0};
        for (const SubtitleCue &cue : cues) {
            cueStarts.append(cue.start.count());
            // Equality is allowed, since cues may touch but not overlap. With previousEnd starting
            // at zero, this also rules out a negative first start.
            QVERIFY(cue.start >= previousEnd);
            QVERIFY(cue.end > cue.start);
            QVERIFY(cue.end - cue.start <= maxCueLength);
            QVERIFY(!cue.lines.isEmpty() && cue.lines.size() <= maxLinesPerCue);
            for (const QString &line : cue.lines) {
                QVERIFY(!line.trimmed().isEmpty());
                // Length is counted in code points, not UTF-16 units, so an emoji stored as a
                // surrogate pair counts as one character.
                QVERIFY2(line.toUcs4().size() <= maxLineLength, qPrintable(line));
            }
            previousEnd = cue.end;
        }
        QCOMPARE(cueStarts, starts);
    }

    // Sharing the rows means that a new case is tested both on the cues and through FFmpeg.
    void readBackByFfmpeg_data() { cues_data(); }

    void readBackByFfmpeg() {
        QFETCH(QList<TranscriptSegment>, segments);
        QFETCH(QList<qint64>, starts);
        const QString ffmpeg = QStandardPaths::findExecutable(u"ffmpeg"_s);
        // A machine without FFmpeg skips these rows instead of failing them.
        if (ffmpeg.isEmpty())
            QSKIP("ffmpeg is not installed");

        QTemporaryDir dir;
        const Transcript transcript{QString(), std::nullopt, segments};
        const struct {
            QString name;
            QByteArray contents;
            QString ffmpegFormat;
        } files[] = {{u"cues.srt"_s, transcriptAsSubRip(transcript), u"srt"_s},
                     {u"cues.vtt"_s, transcriptAsWebVtt(transcript), u"webvtt"_s}};
        for (const auto &written : files) {
            QFile file(dir.filePath(written.name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(written.contents);
            file.close();
            // The files must not begin with a UTF-8 byte order mark.
            QVERIFY(!written.contents.startsWith("\xef\xbb\xbf"));
            // The file has to be closed by now, so that its buffered bytes are on disk when the
            // other process opens it.
            QCOMPARE(startsReadByFfmpeg(ffmpeg, file.fileName(), written.ffmpegFormat), starts);
        }
    }

    void webVttCueTextHasNoMarkupOrArrow() {
        const Transcript transcript{
            QString(), std::nullopt, {segment(2.0, 4.0, u"Tom & Jerry <b>bold</b> --> then <3"_s)}};
        const QByteArray file = transcriptAsWebVtt(transcript);
        // The first arrow belongs to the timing line, so the cue text begins after the next
        // newline. The single segment makes one cue, so no later timing line can put a legitimate
        // arrow into the slice.
        const QByteArray text = file.sliced(file.indexOf("\n", file.indexOf("-->")) + 1);
        QVERIFY(!text.contains("-->"));
        QVERIFY(!text.contains('<'));
        QVERIFY(text.startsWith("Tom &amp; Jerry &lt;b&gt;bold&lt;/b&gt; --&gt; then &lt;3"));
    }

    void textBreaksParagraphsAtPauses_data() {
        QTest::addColumn<QList<TranscriptSegment>>("segments");
        QTest::addColumn<QByteArray>("text");

        // The pause is 1.9 s, just under the limit.
        QTest::newRow("short pause joins")
            << QList{segment(0, 1, u"One."_s), segment(2.9, 4, u"Two."_s)}
            << QByteArray("One. Two.\n");
        // A pause of exactly 2 s already breaks the paragraph, so the limit is inclusive.
        QTest::newRow("pause of two seconds breaks")
            << QList{segment(0, 1, u"One."_s), segment(3, 4, u"Two."_s)}
            << QByteArray("One.\n\nTwo.\n");
        // The pause is measured between segments that have text: from 1 s to 5.5 s is 4.5 s.
        // Measured from the end of the blank segment it would be 0.5 s and the two would join.
        QTest::newRow("empty segment between")
            << QList{segment(0, 1, u"One."_s), segment(1, 5, u" "_s), segment(5.5, 6, u"Two."_s)}
            << QByteArray("One.\n\nTwo.\n");
    }

    void textBreaksParagraphsAtPauses() {
        QFETCH(QList<TranscriptSegment>, segments);
        QFETCH(QByteArray, text);
        // Segments win over the transcript's own text, which is used only when there are none, as
        // the next test shows.
        QCOMPARE(transcriptAsText({u"ignored when there are segments"_s, std::nullopt, segments}),
                 text);
    }

    void textWithoutSegmentsIsTheAnsweredText() {
        // The output is UTF-8, where ë is the two bytes c3 ab, and it ends with a newline.
        QCOMPARE(transcriptAsText({u"Hello there, Zoë"_s, std::nullopt, {}}),
                 QByteArray("Hello there, Zo\xc3\xab\n"));
    }

    void jsonReadsBackAsTheAnswer() {
        const Transcript transcript = smallTranscript();
        const QJsonObject answer = QJsonDocument::fromJson(transcriptAsJson(transcript)).object();
        QCOMPARE(answer.value(u"text"_s).toString(), transcript.text);
        QCOMPARE(answer.value(u"duration"_s).toDouble(), 6.5);
        const QJsonObject second = answer.value(u"segments"_s).toArray().at(1).toObject();
        QCOMPARE(second.value(u"text"_s).toString(), u"Café at noon."_s);
        QCOMPARE(second.value(u"start"_s).toDouble(), 4.5);
        QCOMPARE(second.value(u"words"_s).toArray().at(2).toObject().value(u"word"_s).toString(),
                 u"noon."_s);

        const QJsonObject plain =
            QJsonDocument::fromJson(transcriptAsJson({u"only text"_s, std::nullopt, {}})).object();
        // The whole object is compared, so an unknown duration and an empty segment list must be
        // left out entirely, not written as null or an empty array.
        QCOMPARE(plain, QJsonObject({{u"text"_s, u"only text"_s}}));
    }

    void goldenFiles_data() {
        QTest::addColumn<TranscriptFormat>("format");
        // Rows come from the list of formats itself, so a format added there also needs a fixture
        // named small with its extension.
        for (TranscriptFormat format : allTranscriptFormats)
            QTest::newRow(qPrintable(formatExtension(format))) << format;
    }

    void goldenFiles() {
        QFETCH(TranscriptFormat, format);
        QFile golden(QStringLiteral(ORVALIN_FIXTURES_DIR) + u"/transcript_export/small."_s
                     + formatExtension(format));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        // The comparison is exact, down to line endings and the final newline.
        QCOMPARE(transcriptAs(format, smallTranscript()), golden.readAll());
    }
};

ORVALIN_TEST_MAIN(TestTranscriptWriters)
#include "tst_transcript_writers.moc"
