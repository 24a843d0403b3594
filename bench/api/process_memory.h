#pragma once

#include <QtGlobal>

// This process's resident memory as Linux reports it in /proc/self/status, in bytes.
qint64 residentBytes();
qint64 peakResidentBytes();
// Starts a new peak from the current resident size.
void resetPeakResident();
