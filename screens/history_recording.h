#pragma once

#include "history/history_entry.h"

class QObject;

// Keeps a finished piece of work in the history of the application `screen` belongs to, when
// the user keeps one. Runs on without being awaited; a failed save is told once through the
// screen's `transientMessage` and leaves the work itself as it is.
void recordInHistory(QObject *screen, HistoryEntry entry);
