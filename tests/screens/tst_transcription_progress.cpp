/*
 * Checks how elapsed times, transcription progress and the time left are worded, and which
 * transcript row belongs to a playback position. The progress cases feed byte counts to uploaded()
 * and audio seconds with a time point to worked(), then read back the text, the fraction and the
 * estimate. Time points are counted from the clock's epoch, so a minute of work passes without
 * waiting. A slot ending in _data supplies the rows for the slot of the same name.
 */
#include "screens/clock_text.h"
#include "screens/transcript_segment_model.h"
#include "screens/transcription_progress.h"
#include "test_main.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// How the speech-to-text screen words a transcription's progress and its times.
class TestTranscriptionProgress : public QObject {
    Q_OBJECT

private slots:
    // 725'000 ms are 725 s, or 12 min 5 s. 3'723'400 ms are 3600 + 120 + 3.4 s, where the hour
    // appears and the minutes gain a leading zero: 1:02:03.
    void clockTimes_data() {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << qint64(0) << u"0:00"_s;
        QTest::newRow("parts of a second are dropped") << qint64(12'999) << u"0:12"_s;
        QTest::newRow("minutes") << qint64(725'000) << u"12:05"_s;
        QTest::newRow("just under an hour") << qint64(3'599'000) << u"59:59"_s;
        QTest::newRow("past an hour") << qint64(3'723'400) << u"1:02:03"_s;
        QTest::newRow("past ten hours") << qint64(36'000'000) << u"10:00:00"_s;
    }

    void clockTimes() {
        QFETCH(qint64, milliseconds);
        QFETCH(QString, text);
        QCOMPARE(clockText(std::chrono::milliseconds(milliseconds)), text);
    }

    void uploadThenWork() {
        TranscriptionProgress progress;
        progress.uploaded(0, 1000);
        QCOMPARE(progress.text(), u"Uploading… 0 %"_s);
        QVERIFY(progress.determinate());
        // 429 of 1000 bytes are 42.9 %: the text cuts this to 42, while fraction() keeps 0.429.
        progress.uploaded(429, 1000);
        QCOMPARE(progress.text(), u"Uploading… 42 %"_s);
        QCOMPARE(progress.fraction(), 0.429);

        // Sent, but the service has not reported yet: a spinner.
        progress.uploaded(1000, 1000);
        QCOMPARE(progress.text(), u"Transcribing…"_s);
        QVERIFY(!progress.determinate());

        const auto start = TranscriptionProgress::Clock::time_point{};
        // 83.4 s is worded 1:23 and 2400 s 40:00. A known total brings the determinate bar back.
        progress.worked(83.4, 2400.0, start);
        QCOMPARE(progress.text(), u"Transcribing… 1:23 of 40:00"_s);
        QVERIFY(progress.determinate());
        QCOMPARE(progress.fraction(), 83.4 / 2400.0);
        // A single report gives no pace, so there is no estimate yet.
        QCOMPARE(progress.timeLeft(), QString());
    }

    // The time left follows the pace since the first report, once it has run long enough.
    void timeLeft_data() {
        QTest::addColumn<double>("doneLater");
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<QString>("left");
        // 40 s of audio in 4 s would give a pace, but four seconds are too short a run.
        QTest::newRow("too soon to judge") << 140.0 << 4 << QString();
        // No progress in 30 s means a pace of zero, from which no time can be derived.
        QTest::newRow("nothing done since") << 100.0 << 30 << QString();
        // 600 s of audio in 60 s: the 1800 s left take 180 s.
        QTest::newRow("minutes") << 700.0 << 60 << u"about 3 min left"_s;
        // 2280 s of audio in 60 s is a pace of 38, so the remaining 120 s take about 3 s.
        QTest::newRow("almost done") << 2380.0 << 60 << u"less than a minute left"_s;
    }

    void timeLeft() {
        QFETCH(double, doneLater);
        QFETCH(int, secondsLater);
        QFETCH(QString, left);
        TranscriptionProgress progress;
        const auto start = TranscriptionProgress::Clock::time_point{};
        // The first report is the baseline: the pace counts from 100 s of audio, not from zero.
        progress.worked(100.0, 2500.0, start);
        progress.worked(doneLater, 2500.0, start + std::chrono::seconds(secondsLater));
        QCOMPARE(progress.timeLeft(), left);
    }

    void unknownTotalKeepsTheSpinner() {
        TranscriptionProgress progress;
        progress.worked(61.2, std::nullopt, {});
        progress.worked(300.0, std::nullopt, TranscriptionProgress::Clock::time_point{} + 60s);
        QCOMPARE(progress.text(), u"Transcribing… 5:00"_s);
        QVERIFY(!progress.determinate());
        QCOMPARE(progress.timeLeft(), QString());
    }

    void rowUnderThePlayhead() {
        TranscriptSegmentModel model;
        QCOMPARE(model.rowAt(1.0), -1);
        model.append({0.5, 2.0, u"one"_s, {}});
        model.append({2.5, 4.0, u"two"_s, {}});
        model.append({3725.0, 3730.0, u"three"_s, {}});
        QCOMPARE(model.rowAt(0.2), -1);
        QCOMPARE(model.rowAt(0.5), 0);
        // 2.2 lies in the gap between the first two segments; the row that started last stays
        // current.
        QCOMPARE(model.rowAt(2.2), 0);
        QCOMPARE(model.rowAt(2.5), 1);
        // Past the end of the last segment its row stays current as well.
        QCOMPARE(model.rowAt(9999.0), 2);
        const QModelIndex last = model.index(2);
        QCOMPARE(model.data(last, TranscriptSegmentModel::TimeTextRole).toString(), u"1:02:05"_s);
        QCOMPARE(model.data(last, TranscriptSegmentModel::PlayNameRole).toString(),
                 u"Play from 1:02:05"_s);
    }
};

ORVALIN_TEST_MAIN(TestTranscriptionProgress)
#include "tst_transcription_progress.moc"
