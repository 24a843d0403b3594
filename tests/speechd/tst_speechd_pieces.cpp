/*
 * Writes read speech whose words are known, has the service transcribe it, and has a separate tool
 * transcribe the same file. Both texts are scored against the words that were read, so the test
 * compares the service with one decoder and sets no absolute accuracy. The order and times of the
 * service's segments are checked before the scoring.
 */
#include "speech_clips.h"
#include "speechd_process.h"
#include "test_main.h"
#include "transcription_upload.h"
#include "word_error_rate.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Edits divided by the number of reference words: 3 edits over 10 words give 0.3. The reference
// must hold at least one word, as its count is the divisor.
double wordErrorRate(const QString &reference, const QString &heard) {
    const QStringList words = transcriptWords(reference);
    return double(wordEdits(words, transcriptWords(heard))) / double(words.size());
}

} // namespace

// A long recording is heard in pieces by several workers at once; together they must hear it as
// well as one decoder hearing it whole.
class TestSpeechdPieces : public QObject {
    Q_OBJECT

    QTemporaryDir m_files;

private slots:
    void piecesHearAsWellAsOneDecoder() {
        const QString path = m_files.filePath(u"lecture.wav"_s);
        const QString said = SpeechClips::writeReadSpeech(path, 600);
        QVERIFY(!said.isEmpty());

        SpeechdProcess service;
        QVERIFY2(!service.url().isEmpty(), service.log().constData());
        TranscriptionUpload upload(service.url(), path, TranscriptionUpload::Answer::plain);
        QVERIFY(upload.waitForEnd(1'200'000));
        QCOMPARE(upload.status(), 200);
        const QJsonObject answer = upload.json();

        // The pieces come back in order, each where it was said.
        double previousEnd = 0;
        // A segment may start exactly where the last one ended; only an overlap fails.
        for (const QJsonValue segment : answer.value(u"segments"_s).toArray()) {
            QVERIFY2(segment[u"start"_s].toDouble() >= previousEnd,
                     qPrintable(u"a segment at %1 s before the last one's end, %2 s"_s
                                    .arg(segment[u"start"_s].toDouble())
                                    .arg(previousEnd)));
            previousEnd = segment[u"end"_s].toDouble();
        }
        QVERIFY(answer.value(u"duration"_s).toDouble() >= 600);

        const QString toolHeard = SpeechClips::toolTranscript(path);
        QVERIFY(!toolHeard.isEmpty());
        const double pieces = wordErrorRate(said, answer.value(u"text"_s).toString());
        const double oneDecoder = wordErrorRate(said, toolHeard);
        qInfo("word error rate: %.3f in pieces, %.3f with one decoder", pieces, oneDecoder);
        // The margin is absolute, not relative: if the tool scores 0.150, the pieces may score up
        // to 0.170.
        QVERIFY2(
            pieces <= oneDecoder + 0.02,
            qPrintable(u"%1 in pieces against %2 with one decoder"_s.arg(pieces).arg(oneDecoder)));
    }
};

ORVALIN_TEST_MAIN(TestSpeechdPieces)
#include "tst_speechd_pieces.moc"
