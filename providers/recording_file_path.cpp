/*
 * Builds a recording's path from a millisecond stamp, counting upward until no file has that name.
 */
#include "recording_file_path.h"

#include <QFileInfo>

QString recordingFilePath(const QString &directory, qint64 stampMs) {
    const auto pathFor = [&directory](qint64 stamp) -> QString {
        return directory + u"/recording_" + QString::number(stamp) + u".wav";
    };
    QString path = pathFor(stampMs);
    while (QFileInfo::exists(path))
        path = pathFor(++stampMs);
    return path;
}
