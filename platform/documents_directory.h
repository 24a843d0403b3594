#pragma once

#include <QString>

// The user's documents directory, created when missing. Throws PlatformError when it cannot be
// found or created.
QString documentsDirectory();
