#include "documents_directory.h"

#include "errors.h"

#include <QDir>
#include <QStandardPaths>

QString documentsDirectory() {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty())
        throw PlatformError(QStringLiteral("The documents directory is not known"));
    if (!QDir().mkpath(path))
        throw PlatformError(QStringLiteral("Cannot create the documents directory ") + path);
    return path;
}
