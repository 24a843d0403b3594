#pragma once

#include <vector>

// Test signals and what can be measured on them, for checking the voice effects.
namespace SignalMeasures {

// A sine of `frequency` Hz at amplitude 0.5.
std::vector<float> sine(double frequency, double seconds, int sampleRate);
// A voiced vowel: harmonics of `fundamental` up to 5 kHz shaped by formants near 700, 1200 and
// 2600 Hz, as in "ah", peaking near 0.5.
std::vector<float> vowel(double fundamental, double seconds, int sampleRate);
// Silence with one full-scale-half sample at `atSeconds`.
std::vector<float> impulse(double atSeconds, double seconds, int sampleRate);
// Seeded white noise for `burstSeconds`, then silence.
std::vector<float> noiseBurst(double burstSeconds, double seconds, int sampleRate);

// The middle of a signal, `margin` of its length cut from both ends.
std::vector<float> middle(const std::vector<float> &signal, double margin = 0.2);

// Autocorrelation at `lag`, normalized by the energy at lag 0.
double autocorrelation(const std::vector<float> &signal, int lag);
// The fundamental frequency between 60 and 500 Hz: the shortest lag whose autocorrelation comes
// within 10 % of the strongest, refined between samples.
double fundamental(const std::vector<float> &signal, int sampleRate);
// Harmonics-to-noise ratio in dB from the strongest autocorrelation over 60-500 Hz periods.
double harmonicsToNoiseDb(const std::vector<float> &signal, int sampleRate);
// Reverberation time: the energy decay curve's fall from -5 to -25 dB after its start, times three.
double rt60Seconds(const std::vector<float> &signal, int sampleRate);
// The averaged power spectrum in dB, smoothed over 400 Hz, from 100 Hz to 5 kHz.
std::vector<double> spectralEnvelopeDb(const std::vector<float> &signal, int sampleRate);
double correlation(const std::vector<double> &a, const std::vector<double> &b);

} // namespace SignalMeasures
