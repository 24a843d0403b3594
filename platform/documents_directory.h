#pragma once

#include <QString>

// The user's documents directory, created when missing. Throws PlatformError when it cannot be
// found or created.
QString documentsDirectory();

// The stamp in the names of new files there: the current time in whole milliseconds since the
// epoch.
qint64 millisecondStamp();
