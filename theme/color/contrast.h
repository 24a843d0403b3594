#pragma once

namespace Orvalin::Color {

// WCAG contrast between L* tones, and the tones that reach a given contrast ratio.
namespace Contrast {

double ratioOfTones(double toneA, double toneB);
// The tone lighter (darker) than the given one with at least the ratio; -1 when none exists.
double lighter(double tone, double ratio);
double darker(double tone, double ratio);
// As above, but 100 (0) when no tone reaches the ratio.
double lighterUnsafe(double tone, double ratio);
double darkerUnsafe(double tone, double ratio);

} // namespace Contrast

} // namespace Orvalin::Color
