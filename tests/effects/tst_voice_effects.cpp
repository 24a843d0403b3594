#include "effects/voice_effects.h"
#include "signal_measures.h"

#include <QTest>
#include <algorithm>
#include <cmath>

using namespace SignalMeasures;

namespace {

constexpr int rate = 44100;

PcmAudio mono(std::vector<float> samples, int sampleRate = rate) {
    return {sampleRate, 1, std::move(samples)};
}

// A changed format ends the whole run through qFatal, because QVERIFY returns without a value and
// so cannot be used in a function that gives one back.
std::vector<float> processed(const char *effect, const std::vector<float> &input) {
    const PcmAudio output = VoiceEffects::apply(effect, mono(input));
    if (output.sampleRate != rate || output.channels != 1)
        qFatal("%s changed the format", effect);
    return output.samples;
}

// Relative to the input, which must not be empty. The sizes become doubles before the subtraction,
// since an unsigned difference would wrap when the output is shorter.
double lengthChange(const std::vector<float> &output, const std::vector<float> &input) {
    return std::abs(double(output.size()) - double(input.size())) / double(input.size());
}

// The largest local peak of the autocorrelation within `from` to `to` seconds of lag.
std::pair<double, double> strongestPeak(const std::vector<float> &signal, double from, double to) {
    // Gives the lag in seconds first, then its autocorrelation. Equal values keep the shorter lag,
    // and the highest value may lie at the edge of the range.
    double bestLag = 0.0, best = -1.0;
    for (int lag = int(from * rate); lag <= int(to * rate); ++lag) {
        const double r = autocorrelation(signal, lag);
        if (r > best) {
            best = r;
            bestLag = double(lag) / rate;
        }
    }
    return {bestLag, best};
}

// When the sound first and last rises within 20 dB of its loudest 10 ms, in seconds.
std::pair<double, double> soundingSpan(const std::vector<float> &signal) {
    constexpr std::size_t window = rate / 100;
    std::vector<double> power;
    for (std::size_t start = 0; start + window <= signal.size(); start += window / 4) {
        double sum = 0.0;
        for (std::size_t i = start; i < start + window; ++i)
            sum += double(signal[i]) * signal[i];
        power.push_back(sum / window);
    }
    const double threshold = *std::ranges::max_element(power) / 100.0;
    const auto first = std::ranges::find_if(power, [&](double p) { return p > threshold; });
    const auto last =
        std::find_if(power.rbegin(), power.rend(), [&](double p) { return p > threshold; });
    const auto seconds = [&](std::ptrdiff_t index) {
        return (double(index) * (window / 4) + window / 2.0) / rate;
    };
    return {seconds(first - power.begin()), seconds(std::distance(last, power.rend()) - 1)};
}

} // namespace

// Each effect against what a listener would measure on its output, on signals made here.
class TestVoiceEffects : public QObject {
    Q_OBJECT

private slots:
    void robotSpeaksOnOnePitch() {
        const std::vector<float> low = vowel(150.0, 1.0, rate);
        const std::vector<float> high = vowel(250.0, 1.0, rate);
        const std::vector<float> lowOut = processed("robot", low);
        const std::vector<float> highOut = processed("robot", high);
        // The middle leaves 0.2 to 0.8 s of each second, away from the effect's start and end.
        const double lowPitch = fundamental(middle(lowOut), rate);
        const double highPitch = fundamental(middle(highOut), rate);
        qInfo("robot: 150 Hz -> %.1f Hz, 250 Hz -> %.1f Hz", lowPitch, highPitch);
        // Checked first because the next line divides by it. An effect that followed its input
        // would give 150 and 250 Hz, 67 % apart, far beyond the 5 % allowed.
        QVERIFY(lowPitch > 0.0);
        QVERIFY2(std::abs(lowPitch - highPitch) / lowPitch <= 0.05,
                 qPrintable(QStringLiteral("%1 and %2 Hz").arg(lowPitch).arg(highPitch)));
        QVERIFY(lengthChange(lowOut, low) <= 0.01);
        QVERIFY(lengthChange(highOut, high) <= 0.01);
    }

    void pitchShifts_data() {
        QTest::addColumn<QString>("effect");
        QTest::addColumn<double>("expectedHz");
        // A semitone is a factor of 2^(1/12): 220 Hz becomes about 164.8 Hz five down and 329.6 Hz
        // seven up, rounded here.
        QTest::newRow("deep: five semitones down") << QStringLiteral("deep") << 165.0;
        QTest::newRow("chipmunk: seven semitones up") << QStringLiteral("chipmunk") << 330.0;
    }
    void pitchShifts() {
        QFETCH(QString, effect);
        QFETCH(double, expectedHz);
        const std::vector<float> input = sine(220.0, 2.0, rate);
        const std::vector<float> output = processed(qPrintable(effect), input);
        const double pitch = fundamental(middle(output), rate);
        qInfo("%s: 220 Hz -> %.1f Hz", qPrintable(effect), pitch);
        // 3 % is about half a semitone, so a shift that is one semitone off fails.
        QVERIFY2(std::abs(pitch - expectedHz) / expectedHz <= 0.03,
                 qPrintable(QString::number(pitch)));
        // Playing the sound faster or slower would also move the pitch, but seven semitones up
        // would cut two seconds to about 1.33.
        QVERIFY(lengthChange(output, input) <= 0.01);
    }

    // A vowel from 0.5 to 1.2 s: the effects that keep the words' timing start and end it where
    // it was; echo and reverb start it there and let it ring on.
    void wordsStayInTime_data() {
        QTest::addColumn<QString>("effect");
        QTest::addColumn<bool>("rings");
        QTest::newRow("robot") << QStringLiteral("robot") << false;
        QTest::newRow("echo") << QStringLiteral("echo") << true;
        QTest::newRow("deep") << QStringLiteral("deep") << false;
        QTest::newRow("chipmunk") << QStringLiteral("chipmunk") << false;
        QTest::newRow("reverb") << QStringLiteral("reverb") << true;
        QTest::newRow("whisper") << QStringLiteral("whisper") << false;
    }
    void wordsStayInTime() {
        QFETCH(QString, effect);
        QFETCH(bool, rings);
        std::vector<float> input(std::size_t(2 * rate), 0.0f);
        const std::vector<float> word = vowel(150.0, 0.7, rate);
        std::ranges::copy(word, input.begin() + rate / 2);
        const auto [inStart, inEnd] = soundingSpan(input);
        const auto [outStart, outEnd] = soundingSpan(processed(qPrintable(effect), input));
        qInfo("%s: %.3f-%.3f s -> %.3f-%.3f s", qPrintable(effect), inStart, inEnd, outStart,
              outEnd);
        constexpr double tolerance = 0.02;
        QVERIFY(std::abs(outStart - inStart) <= tolerance);
        if (rings)
            QVERIFY(outEnd > inEnd);
        else
            QVERIFY(std::abs(outEnd - inEnd) <= tolerance);
    }

    void echoRepeatsAtItsDelayAndFallsOff() {
        const std::vector<float> input = noiseBurst(0.05, 1.0, rate);
        const std::vector<float> output = processed("echo", input);
        // The range starts well beyond the 50 ms burst, so the burst does not match itself, and
        // ends before 0.5 s, the earliest second repeat that the delay limits below allow.
        const auto [delay, first] = strongestPeak(output, 0.2, 0.45);
        qInfo("echo: delay %.3f s, autocorrelation %.3f", delay, first);
        QVERIFY2(delay >= 0.25 && delay <= 0.4, qPrintable(QString::number(delay)));
        // The later repeats are sought within 2 ms of two and three times the measured delay, so a
        // match there means evenly spaced repeats.
        const auto [secondLag, second] =
            strongestPeak(output, 2 * delay - 0.002, 2 * delay + 0.002);
        const auto [thirdLag, third] = strongestPeak(output, 3 * delay - 0.002, 3 * delay + 0.002);
        // Between the repeats the burst does not meet itself.
        const auto [gapLag, gap] = strongestPeak(output, 1.4 * delay, 1.6 * delay);
        qInfo("echo: at 2x %.3f, at 3x %.3f, between %.3f", second, third, gap);
        QVERIFY(first > second);
        QVERIFY(second > third);
        // Even the weakest repeat must stand clear of the chance likeness of noise to itself.
        QVERIFY(third > 3 * std::abs(gap));
        // Longer by the last repeat's delay, and nothing more.
        const double grown = double(output.size() - input.size()) / rate;
        // With a 0.3 s delay, one second of input must come back as about 1.9 s.
        QVERIFY2(std::abs(grown - 3 * delay) < 0.01, qPrintable(QString::number(grown)));
    }

    void reverbRingsLikeAHallAndKeepsTheDryVoice() {
        // One sample surrounded by silence makes the output the hall's own response, which is what
        // the decay is measured on.
        const std::vector<float> input = impulse(0.1, 1.0, rate);
        const std::vector<float> output = processed("reverb", input);
        const double rt60 = rt60Seconds(output, rate);
        qInfo("reverb: RT60 %.2f s", rt60);
        QVERIFY2(rt60 >= 0.8 && rt60 <= 2.5, qPrintable(QString::number(rt60)));
        // The dry impulse is still there, where it was and the loudest thing heard.
        const auto at = std::size_t(0.1 * rate);
        // Compared by magnitude, as a reflection can be negative.
        const auto loudest = std::max_element(output.begin(), output.end(), [](float a, float b) {
            return std::abs(a) < std::abs(b);
        });
        // An exact match of position, sample 4410, means that the dry path adds no delay at all.
        QCOMPARE(std::size_t(std::distance(output.begin(), loudest)), at);
        // The impulse went in at 0.5, so the dry voice may lose at most half its amplitude.
        QVERIFY(std::abs(output[at]) >= 0.25f);
        // At half the RT60 the sound has fallen by 30 dB; a tail cut before that would end
        // audibly. An RT60 of 1.2 s asks for more than 0.6 s beyond the input.
        QVERIFY(output.size() > input.size() + std::size_t(rt60 / 2 * rate));
    }

    void whisperLosesTheVoicingAndKeepsTheFormants() {
        const std::vector<float> input = vowel(150.0, 1.0, rate);
        const std::vector<float> output = processed("whisper", input);
        const double inputHnr = harmonicsToNoiseDb(middle(input), rate);
        const double outputHnr = harmonicsToNoiseDb(middle(output), rate);
        // The smoothing is wider than the 150 Hz between harmonics, so the formants are compared
        // and not the harmonics that a whisper gives up.
        const double envelopes =
            correlation(spectralEnvelopeDb(input, rate), spectralEnvelopeDb(output, rate));
        qInfo("whisper: HNR %.1f dB -> %.1f dB, envelope correlation %.3f", inputHnr, outputHnr,
              envelopes);
        QVERIFY(inputHnr - outputHnr >= 15.0);
        QVERIFY2(envelopes >= 0.8, qPrintable(QString::number(envelopes)));
        QVERIFY(lengthChange(output, input) <= 0.01);
    }

    // Every effect keeps the rate and the channels, whatever they are, and stays within full scale.
    void formatKept_data() {
        QTest::addColumn<QString>("effect");
        for (const char *effect : {"robot", "echo", "deep", "chipmunk", "reverb", "whisper"})
            QTest::newRow(effect) << QString::fromLatin1(effect);
    }
    void formatKept() {
        QFETCH(QString, effect);
        PcmAudio stereo{16000, 2, {}};
        const std::vector<float> left = vowel(120.0, 0.5, 16000);
        const std::vector<float> right = sine(440.0, 0.5, 16000);
        stereo = PcmAudio::interleave(16000, {left, right});
        // Brings peaks near 0.5 up to about 0.95, so whatever an effect adds would pass full scale
        // unless it is held back.
        for (float &sample : stereo.samples)
            sample *= 1.9f;
        const PcmAudio output = VoiceEffects::apply(effect.toStdString(), stereo);
        QCOMPARE(output.sampleRate, 16000);
        QCOMPARE(output.channels, 2);
        // Echo and reverb may lengthen the sound, but no effect may cut it short.
        QVERIFY(output.frames() >= stereo.frames());
        for (float sample : output.samples)
            QVERIFY(std::abs(sample) <= 1.0f);
        // The channels stay apart: the right one keeps the tone the left one never had.
        QVERIFY(output.channel(0) != output.channel(1));
    }

    void cancellingStopsTheWork() {
        EffectProgress progress;
        int reports = 0;
        progress.report = [&](double) {
            ++reports;
        };
        // Cancels from the first report on. The count is not reset between effects, so the first
        // one can begin uncancelled and, once it has reported, those after it find the request
        // already standing.
        progress.cancelled = [&] {
            return reports > 0;
        };
        // An effect that never asks whether it is cancelled would return normally and fail here.
        for (const char *effect : {"robot", "echo", "deep", "chipmunk", "reverb", "whisper"})
            QVERIFY_THROWS_EXCEPTION(
                EffectCancelled,
                VoiceEffects::apply(effect, mono(vowel(150.0, 3.0, rate)), progress));
    }
};

// No application object is created, so nothing tested here may depend on one or on an event loop.
QTEST_APPLESS_MAIN(TestVoiceEffects)
#include "tst_voice_effects.moc"
