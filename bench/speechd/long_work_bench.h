#pragma once

#include <QString>

// Long work on a running service, each figure beside its reference in the same run: ten minutes
// of speech through the application's client against the engine's own tool, a short clip and a
// synthesis sent while long transcriptions run.
void benchLongWork(const QString &serviceUrl, const QString &workDirectory);
