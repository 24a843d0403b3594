#include "effects/pitch_shift.h"
#include "effects/recording_pieces.h"
#include "signal_measures.h"

#include <QTest>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

using namespace SignalMeasures;

namespace {

constexpr int rate = 16000;

// Speech as far as cutting goes: vowels of 0.6 s on changing pitches with 0.25 s pauses.
std::vector<float> words(double seconds) {
    std::vector<float> signal(std::size_t(seconds * rate), 0.0f);
    int count = 0;
    for (double at = 0.1; at + 0.6 < seconds; at += 0.85, ++count) {
        const std::vector<float> word = vowel(120.0 + 20.0 * (count % 5), 0.6, rate);
        std::ranges::copy(word, signal.begin() + std::ptrdiff_t(at * rate));
    }
    return signal;
}

// The level of every 40 ms in dB, -100 for silence.
std::vector<double> levels(const std::vector<float> &signal) {
    constexpr std::size_t window = rate / 25;
    std::vector<double> result;
    for (std::size_t start = 0; start + window <= signal.size(); start += window) {
        double sum = 0.0;
        for (std::size_t i = start; i < start + window; ++i)
            sum += double(signal[i]) * signal[i];
        result.push_back(sum > 0.0 ? 10.0 * std::log10(sum / window) : -100.0);
    }
    return result;
}

} // namespace

// A long channel cut into pieces worked on at once, and joined again.
class TestRecordingPieces : public QObject {
    Q_OBJECT

private slots:
    // Through an effect that changes nothing, the join gives back the input exactly, and every
    // cut falls in a pause.
    void piecesJoinWhereTheyWereCut_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("processors");
        QTest::addColumn<int>("pieces");
        QTest::newRow("too short to share") << 15.0 << 4 << 1;
        QTest::newRow("one processor") << 45.0 << 1 << 1;
        QTest::newRow("two processors") << 25.0 << 2 << 2;
        QTest::newRow("a piece for each") << 45.0 << 4 << 4;
        QTest::newRow("pieces of ten seconds at least") << 35.0 << 8 << 3;
    }
    void piecesJoinWhereTheyWereCut() {
        QFETCH(double, seconds);
        QFETCH(int, processors);
        QFETCH(int, pieces);
        const std::vector<float> input = words(seconds);
        std::mutex guard;
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        const SpanEffect unchanged = [&](std::span<const float> samples, const EffectProgress &) {
            const std::lock_guard lock(guard);
            spans.emplace_back(std::size_t(samples.data() - input.data()), samples.size());
            return std::vector<float>(samples.begin(), samples.end());
        };
        const std::vector<float> output = inPiecesAtOnce(input, rate, processors, unchanged, {});

        QCOMPARE(int(spans.size()), pieces);
        QCOMPARE(output.size(), input.size());
        for (std::size_t i = 0; i < input.size(); ++i) {
            if (std::abs(output[i] - input[i]) > 1e-6f)
                QFAIL(qPrintable(
                    QStringLiteral("sample %1 is %2, not %3").arg(i).arg(output[i]).arg(input[i])));
        }
        // Each later piece starts half a second before its cut, which lies in a pause.
        for (const auto &[start, length] : spans) {
            if (start == 0)
                continue;
            const std::size_t cut = start + rate / 2;
            const auto around = std::span(input).subspan(cut - rate / 40, rate / 20);
            QVERIFY2(std::ranges::all_of(around, [](float sample) { return sample == 0.0f; }),
                     qPrintable(QStringLiteral("cut at %1 s").arg(double(cut) / rate)));
        }
    }

    // Voice lowered in pieces sounds as it does lowered in one pass: every word where it was and
    // as loud, within what two stretchers started apart differ by, and the pauses as quiet, with
    // no click or gap where the pieces meet.
    void deepInPiecesSoundsAsInOnePass() {
        const std::vector<float> input = words(32.0);
        const SpanEffect deep = [](std::span<const float> samples, const EffectProgress &progress) {
            return shiftChannelPitch(samples, rate, -5.0, progress);
        };
        const std::vector<double> dry = levels(input);
        const std::vector<double> whole = levels(deep(input, {}));
        const std::vector<double> pieced = levels(inPiecesAtOnce(input, rate, 3, deep, {}));
        QCOMPARE(pieced.size(), whole.size());
        double louder = 0.0, softer = 0.0, pause = -100.0;
        for (std::size_t window = 1; window + 1 < dry.size(); ++window) {
            const double difference = pieced[window] - whole[window];
            const auto [quietest, loudest] =
                std::minmax({dry[window - 1], dry[window], dry[window + 1]});
            if (quietest > -30.0) {
                louder = std::max(louder, difference);
                softer = std::min(softer, difference);
            } else if (loudest <= -100.0) {
                pause = std::max(pause, pieced[window] - std::max(whole[window], -60.0));
            }
        }
        qInfo("deep in pieces against one pass: words %+.2f to %+.2f dB, pauses %+.1f dB", softer,
              louder, pause);
        QVERIFY(louder <= 1.5);
        QVERIFY(softer >= -1.5);
        QVERIFY(pause <= 6.0);
    }

    void cancellingStopsEveryPiece() {
        const std::vector<float> input = words(45.0);
        std::atomic<int> started = 0;
        const SpanEffect stepping = [&](std::span<const float> samples,
                                        const EffectProgress &progress) {
            ++started;
            progress.step(0.5);
            return std::vector<float>(samples.begin(), samples.end());
        };
        const EffectProgress cancelled{{}, [] {
                                           return true;
                                       }};
        QVERIFY_THROWS_EXCEPTION(EffectCancelled,
                                 inPiecesAtOnce(input, rate, 4, stepping, cancelled));
        QCOMPARE(started.load(), 4);
    }
};

QTEST_APPLESS_MAIN(TestRecordingPieces)
#include "tst_recording_pieces.moc"
