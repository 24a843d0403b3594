/*
 * Without a slash lastIndexOf() gives -1, so the cut starts at 0.
 */
#include "file_name.h"

QString fileName(const QString &path) {
    return path.sliced(path.lastIndexOf(u'/') + 1);
}
