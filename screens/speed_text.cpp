#include "screens/speed_text.h"

#include "platform/errors.h"
#include "services/speed_format.h"

QString speedText(double speed) {
    try {
        return QString::fromLatin1(formatSpeed(speed)) + u'x';
    } catch (const FormatError &) {
        // Not a finite number (a hand-edited preference): shown as it is.
        return QString::number(speed) + u'x';
    }
}
