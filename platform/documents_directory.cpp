/*
 * Asks Qt for the writable documents location and creates it on demand, and supplies the clock
 * value that names files in it.
 */
#include "platform/documents_directory.h"

#include "platform/errors.h"

#include <QDir>
#include <QStandardPaths>
#include <chrono>

QString documentsDirectory() {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty())
        throw PlatformError(QStringLiteral("The documents directory is not known"));
    // mkpath() also succeeds when the directory already exists, so every call may go through it.
    if (!QDir().mkpath(path))
        throw PlatformError(QStringLiteral("Cannot create the documents directory ") + path);
    return path;
}

qint64 millisecondStamp() {
    using namespace std::chrono;
    return floor<milliseconds>(system_clock::now().time_since_epoch()).count();
}
