#pragma once

#include <QString>

// The name shown for a chosen or recorded file: the part of its path after the last "/", or the
// whole text when it has none.
QString fileName(const QString &path);
