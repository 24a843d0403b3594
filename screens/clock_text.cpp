/*
 * Splits a duration into whole hours, minutes and seconds and leaves the hours out when they are
 * zero.
 */
#include "screens/clock_text.h"

QString clockText(std::chrono::milliseconds moment) {
    using namespace std::chrono;
    // A negative moment counts as zero. 3723900 ms gives 3723 s, hence 1, 2 and 3, shown as
    // "1:02:03".
    const auto total = duration_cast<seconds>(std::max(moment, milliseconds(0))).count();
    const auto hours = total / 3600;
    const auto minutes = total / 60 % 60;
    const auto secondsLeft = total % 60;
    const QString tail = QStringLiteral("%1").arg(secondsLeft, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return QString::number(minutes) + QLatin1Char(':') + tail;
    return QString::number(hours) + QLatin1Char(':')
           + QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0')) + QLatin1Char(':') + tail;
}
