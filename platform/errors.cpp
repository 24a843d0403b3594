/*
 * Decodes what() as UTF-8, the encoding PlatformError's toStdString() stored.
 */
#include "platform/errors.h"

QString errorText(const std::exception &error) {
    return QString::fromUtf8(error.what());
}
