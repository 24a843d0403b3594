#pragma once

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

// The documents folder of the test's own home, where recordings and synthesized speech go.
inline QString documentsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Everything in it, hidden files (a half-written temporary) included.
inline QStringList documentsEntries() {
    return QDir(documentsPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}
