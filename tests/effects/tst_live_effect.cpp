#include "effects/live_effect.h"
#include "signal_measures.h"

#include <QTest>
#include <algorithm>
#include <cmath>

using namespace SignalMeasures;

namespace {

// The monitor's rate and its 10 ms blocks.
constexpr int rate = 48000;
constexpr std::size_t block = 480;

// `input` through the live effect block by block, switching to `later` (when given) at
// `switchAt` seconds. Every block must come back as long as it went in, within full scale.
std::vector<float> live(const char *effect, const std::vector<float> &input,
                        const char *later = nullptr, double switchAt = 0.0) {
    LiveEffect live(rate);
    live.select(effect);
    std::vector<float> output;
    for (std::size_t start = 0; start < input.size(); start += block) {
        if (later && start == std::size_t(switchAt * rate))
            live.select(later);
        const std::size_t count = std::min(block, input.size() - start);
        const std::size_t before = output.size();
        live.process(std::span(input).subspan(start, count), output);
        if (output.size() - before != count)
            qFatal("%s gave %zu samples for %zu", effect, output.size() - before, count);
    }
    if (std::ranges::any_of(output, [](float sample) { return std::abs(sample) > 1.0f; }))
        qFatal("%s went past full scale", effect);
    return output;
}

std::vector<float> slice(const std::vector<float> &signal, double from, double to) {
    return {signal.begin() + std::ptrdiff_t(from * rate),
            signal.begin() + std::ptrdiff_t(to * rate)};
}

// Seconds from an onset at `onsetSeconds` in the input to the output's first sample above
// a tenth of its peak.
double delayOf(const std::vector<float> &output, double onsetSeconds) {
    float peak = 0.0f;
    for (float sample : output)
        peak = std::max(peak, std::abs(sample));
    const auto first = std::ranges::find_if(
        output, [peak](float sample) { return std::abs(sample) > 0.1f * peak; });
    return double(std::distance(output.begin(), first)) / rate - onsetSeconds;
}

} // namespace

// The voice effects as the monitor runs them, a block at a time: each one still does to the
// sound what it does to a recording, changes at once when another is chosen, and keeps up.
class TestLiveEffect : public QObject {
    Q_OBJECT

private slots:
    void pitchMovesAsItDoesForARecording_data() {
        QTest::addColumn<QString>("effect");
        QTest::addColumn<double>("expectedHz");
        QTest::newRow("deep") << QStringLiteral("deep") << 165.0;
        QTest::newRow("chipmunk") << QStringLiteral("chipmunk") << 330.0;
    }
    void pitchMovesAsItDoesForARecording() {
        QFETCH(QString, effect);
        QFETCH(double, expectedHz);
        const std::vector<float> output = live(qPrintable(effect), sine(220.0, 2.0, rate));
        const double pitch = fundamental(slice(output, 1.0, 2.0), rate);
        qInfo("%s live: 220 Hz -> %.1f Hz", qPrintable(effect), pitch);
        QVERIFY2(std::abs(pitch - expectedHz) / expectedHz <= 0.03,
                 qPrintable(QString::number(pitch)));
    }

    void robotSpeaksOnOnePitch() {
        const double low =
            fundamental(slice(live("robot", vowel(150.0, 1.5, rate)), 0.5, 1.5), rate);
        const double high =
            fundamental(slice(live("robot", vowel(250.0, 1.5, rate)), 0.5, 1.5), rate);
        qInfo("robot live: 150 Hz -> %.1f Hz, 250 Hz -> %.1f Hz", low, high);
        QVERIFY(low > 0.0);
        QVERIFY(std::abs(low - high) / low <= 0.05);
    }

    void echoRepeatsAtItsDelay() {
        const std::vector<float> output = live("echo", noiseBurst(0.05, 1.5, rate));
        double best = -1.0;
        int bestLag = 0;
        for (int lag = int(0.2 * rate); lag <= int(0.45 * rate); ++lag) {
            const double r = autocorrelation(output, lag);
            if (r > best) {
                best = r;
                bestLag = lag;
            }
        }
        const double delay = double(bestLag) / rate;
        qInfo("echo live: delay %.3f s, autocorrelation %.3f", delay, best);
        QVERIFY2(delay >= 0.25 && delay <= 0.4, qPrintable(QString::number(delay)));
        QVERIFY(autocorrelation(output, bestLag)
                > 3 * std::abs(autocorrelation(output, 3 * bestLag / 2)));
    }

    void reverbRingsLikeAHall() {
        const std::vector<float> output = live("reverb", impulse(0.1, 3.0, rate));
        const double rt60 = rt60Seconds(output, rate);
        qInfo("reverb live: RT60 %.2f s", rt60);
        QVERIFY2(rt60 >= 0.8 && rt60 <= 2.5, qPrintable(QString::number(rt60)));
    }

    void whisperLosesTheVoicingAndKeepsTheFormants() {
        const std::vector<float> input = vowel(150.0, 1.5, rate);
        const std::vector<float> output = slice(live("whisper", input), 0.5, 1.5);
        const std::vector<float> dry = slice(input, 0.5, 1.5);
        const double drop = harmonicsToNoiseDb(dry, rate) - harmonicsToNoiseDb(output, rate);
        const double envelopes =
            correlation(spectralEnvelopeDb(dry, rate), spectralEnvelopeDb(output, rate));
        qInfo("whisper live: HNR down %.1f dB, envelope correlation %.3f", drop, envelopes);
        QVERIFY(drop >= 15.0);
        QVERIFY(envelopes >= 0.8);
    }

    void anotherEffectIsHeardAtOnce() {
        const std::vector<float> output = live("deep", sine(220.0, 2.0, rate), "chipmunk", 1.0);
        const double before = fundamental(slice(output, 0.6, 1.0), rate);
        // A fifth of a second after the switch the new effect is all that is heard.
        const double after = fundamental(slice(output, 1.2, 1.6), rate);
        qInfo("switch: %.1f Hz, then %.1f Hz", before, after);
        QVERIFY(std::abs(before - 165.0) / 165.0 <= 0.03);
        QVERIFY(std::abs(after - 330.0) / 330.0 <= 0.03);
    }

    // Each effect taking over from each other one, as the user goes through them while speaking.
    void everyEffectTakesOverFromEveryOther() {
        const std::vector<float> input = vowel(150.0, 0.3, rate);
        LiveEffect live(rate);
        std::vector<float> output;
        const char *effects[] = {"robot", "echo", "deep", "chipmunk", "reverb", "whisper"};
        for (const char *from : effects)
            for (const char *to : effects)
                for (const char *effect : {from, to}) {
                    live.select(effect);
                    for (std::size_t start = 0; start + block <= input.size(); start += block)
                        live.process(std::span(input).subspan(start, block), output);
                }
        QCOMPARE(output.size(), 72 * (input.size() / block * block));
    }

    // Half a second at once, as after the sound server kept the monitor waiting: every effect
    // takes it whole and gives as much back.
    void aLateLongBlockIsTakenWhole_data() {
        QTest::addColumn<QString>("effect");
        for (const char *effect : {"robot", "echo", "deep", "chipmunk", "reverb", "whisper"})
            QTest::newRow(effect) << QString::fromLatin1(effect);
    }
    void aLateLongBlockIsTakenWhole() {
        QFETCH(QString, effect);
        const std::vector<float> input = vowel(150.0, 0.5, rate);
        LiveEffect live(rate);
        live.select(effect.toStdString());
        std::vector<float> output;
        live.process(input, output);
        live.process(input, output);
        QCOMPARE(output.size(), 2 * input.size());
        QVERIFY(std::ranges::any_of(output, [](float sample) { return sample != 0.0f; }));
    }

    // What each effect adds to the way from the microphone to the ears.
    void delayStaysShort_data() {
        QTest::addColumn<QString>("effect");
        for (const char *effect : {"robot", "echo", "deep", "chipmunk", "reverb", "whisper"})
            QTest::newRow(effect) << QString::fromLatin1(effect);
    }
    void delayStaysShort() {
        QFETCH(QString, effect);
        std::vector<float> input = sine(220.0, 1.0, rate);
        std::fill_n(input.begin(), std::size_t(0.3 * rate), 0.0f);
        const double delay = delayOf(live(qPrintable(effect), input), 0.3);
        qInfo("%s live: %.1f ms", qPrintable(effect), delay * 1000);
        QVERIFY2(delay >= 0.0 && delay <= 0.06, qPrintable(QString::number(delay)));
    }

    // A new monitoring starts from silence: no repeat of the last one's words comes back.
    void clearedEffectHoldsNothingOfEarlierSound() {
        const std::vector<float> burst = noiseBurst(0.05, 0.1, rate);
        const std::vector<float> silence(std::size_t(rate), 0.0f);
        for (const bool cleared : {false, true}) {
            LiveEffect live(rate);
            live.select("echo");
            std::vector<float> output;
            for (std::size_t start = 0; start < burst.size(); start += block)
                live.process(std::span(burst).subspan(start, block), output);
            if (cleared)
                live.clear();
            output.clear();
            for (std::size_t start = 0; start < silence.size(); start += block)
                live.process(std::span(silence).subspan(start, block), output);
            const bool heard =
                std::ranges::any_of(output, [](float sample) { return sample != 0.0f; });
            QCOMPARE(heard, !cleared);
        }
    }

    void unknownEffectIsRefused() {
        LiveEffect live(rate);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, live.select("megaphone"));
    }
};

QTEST_GUILESS_MAIN(TestLiveEffect)
#include "tst_live_effect.moc"
