/*
 * Checks where PieceCutter divides a recording, using made-up audio: noise for speech, zeros for
 * pauses. cutInPieces() feeds the samples in and collects what the cutter hands to its sink. The
 * tests then check that the pieces join up to the input, that a pause attracts the cut, and that a
 * sink returning false ends the work.
 */
#include "piece_cutter.h"
#include "recognizer.h"
#include "test_main.h"

#include <QTest>
#include <random>

namespace {

constexpr std::size_t rate = 16000;

// A stretch in seconds, with its start included and its end excluded: {5, 6} silences samples
// 80000 to 95999.
struct Quiet {
    double from;
    double to;
};

// Loud noise standing in for speech, with silence where `quiet` says.
std::vector<std::int16_t> recording(double seconds, const QList<Quiet> &quiet) {
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> loud(-6000, 6000);
    std::vector<std::int16_t> samples(std::size_t(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double at = double(i) / rate;
        const bool silent = std::ranges::any_of(
            quiet, [at](const Quiet &stretch) { return at >= stretch.from && at < stretch.to; });
        samples[i] = silent ? 0 : std::int16_t(loud(random));
    }
    return samples;
}

// The two lists run in parallel: lastFlags[i] came with pieces[i].
struct Cut {
    std::vector<PieceCutter::Piece> pieces;
    QList<bool> lastFlags;
};

// Fed in uneven slices, as a decoder hands them over.
Cut cutInPieces(const std::vector<std::int16_t> &samples) {
    Cut cut;
    PieceCutter cutter([&](PieceCutter::Piece piece, bool last) {
        cut.pieces.push_back(std::move(piece));
        cut.lastFlags.append(last);
        return true;
    });
    std::span<const std::int16_t> left = samples;
    while (!left.empty()) {
        // Chosen so that slices do not line up with likely cuts: 30 s is 480000 samples, which is
        // 144 slices and 336 samples. The final slice is whatever is left.
        const std::size_t slice = std::min<std::size_t>(left.size(), 3331);
        cutter.feed(left.first(slice));
        left = left.subspan(slice);
    }
    cutter.finish();
    return cut;
}

double seconds(std::uint64_t samples) {
    return double(samples) / rate;
}

} // namespace

Q_DECLARE_METATYPE(Quiet)

class TestPieceCutter : public QObject {
    Q_OBJECT

private slots:
    // Whatever the audio, the pieces put together are the recording, sample for sample, and
    // every piece but the last is 30 to 40 s long and starts on the recognizer's block grid.
    void piecesAreTheRecordingInOrder_data() {
        QTest::addColumn<double>("length");
        QTest::addColumn<QList<Quiet>>("quiet");
        // Only a single piece can pass here, because the first of two would have to last at least
        // 29.9 s.
        QTest::newRow("shorter than a piece") << 12.0 << QList<Quiet>{{5, 6}};
        QTest::newRow("speech that never pauses") << 250.0 << QList<Quiet>{};
        QTest::newRow("pauses now and then")
            << 200.0 << QList<Quiet>{{33, 33.6}, {71, 71.5}, {80, 81}, {150, 152}};
        QTest::newRow("silence only") << 95.0 << QList<Quiet>{{0, 95}};
    }
    void piecesAreTheRecordingInOrder() {
        QFETCH(double, length);
        QFETCH(QList<Quiet>, quiet);
        const std::vector<std::int16_t> samples = recording(length, quiet);
        const Cut cut = cutInPieces(samples);

        QVERIFY(!cut.pieces.empty());
        std::vector<std::int16_t> joined;
        for (std::size_t i = 0; i < cut.pieces.size(); ++i) {
            const PieceCutter::Piece &piece = cut.pieces[i];
            // A piece must start exactly where the earlier ones ended: after a first piece of
            // 480000 samples the next has firstSample 480000. A gap or an overlap fails here,
            // before the contents are compared.
            QCOMPARE(piece.firstSample, joined.size());
            QCOMPARE(piece.firstSample % Recognizer::blockSamples, 0u);
            QCOMPARE(cut.lastFlags[qsizetype(i)], i + 1 == cut.pieces.size());
            // The last piece holds the remainder and may be short, so its length is not checked.
            if (i + 1 < cut.pieces.size()) {
                QVERIFY2(seconds(piece.samples.size()) >= 29.9
                             && seconds(piece.samples.size()) <= 40.0,
                         qPrintable(QString::number(seconds(piece.samples.size()))));
            }
            joined.insert(joined.end(), piece.samples.begin(), piece.samples.end());
        }
        QVERIFY(joined == samples);
    }

    // A pause in the stretch where a cut is due takes the cut, not the speech around it.
    void aPauseTakesTheCut_data() {
        QTest::addColumn<Quiet>("pause");
        QTest::newRow("just after 30 s") << Quiet{30.2, 30.8};
        QTest::newRow("in the middle") << Quiet{35, 35.5};
        QTest::newRow("near 40 s") << Quiet{39.2, 39.8};
    }
    void aPauseTakesTheCut() {
        QFETCH(Quiet, pause);
        // 70 s is more than one piece may hold, so there must be a cut, and it is due between 30
        // and 40 s, where each row puts its pause.
        const Cut cut = cutInPieces(recording(70, {pause}));
        QVERIFY(cut.pieces.size() >= 2);
        // The second piece starts at the first cut, so its first sample tells where the cut fell.
        const double at = seconds(cut.pieces[1].firstSample);
        QVERIFY2(at >= pause.from && at <= pause.to,
                 qPrintable(QStringLiteral("cut at %1 s").arg(at)));
    }

    void theSinkStopsTheCutting() {
        int handed = 0;
        // Refuses the first piece it gets; any further call would raise the count to 2.
        PieceCutter cutter([&](PieceCutter::Piece, bool) {
            ++handed;
            return false;
        });
        // At 40 s at most, 120 s would make three pieces or more. All of it goes in with one call,
        // so the cutter has to stop in the middle of feed() and report that by returning false.
        const std::vector<std::int16_t> samples = recording(120, {});
        QVERIFY(!cutter.feed(samples));
        QCOMPARE(handed, 1);
    }
};

ORVALIN_TEST_MAIN(TestPieceCutter)
#include "tst_piece_cutter.moc"
