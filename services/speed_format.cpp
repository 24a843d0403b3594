/*
 * Writes a double as JSON number text with std::to_chars, which ignores the locale, choosing the
 * notation by magnitude.
 */
#include "services/speed_format.h"

#include "platform/errors.h"

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

QByteArray formatSpeed(double speed) {
    if (!std::isfinite(speed))
        throw FormatError(u"The speed %1 is not a finite number"_s.arg(speed));
    const double magnitude = std::fabs(speed);
    // Zero is named because it lies below 1e-6 and would otherwise become "0e+00".
    const bool plain = magnitude == 0.0 || (magnitude >= 1e-6 && magnitude < 1e21);
    // Shortest round-trip digits; 1e21 in plain notation would need 22 characters.
    char digits[32];
    const auto [end, error] =
        std::to_chars(std::begin(digits), std::end(digits), speed,
                      plain ? std::chars_format::fixed : std::chars_format::scientific);
    Q_ASSERT(error == std::errc());
    QByteArray text(digits, end - digits);
    // Exponent text is left alone: "1e+21.0" would not be JSON.
    if (plain && !text.contains('.'))
        text += ".0";
    return text;
}
