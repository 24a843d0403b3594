#pragma once

#include <QList>
#include <QStringList>

// The forward steps of the history's schema, in one place. Step i (from 0) takes a database from
// version i to version i + 1; `PRAGMA user_version` holds how many steps a file has had.
using HistoryMigration = QStringList; // statements run in one transaction
QList<HistoryMigration> historyMigrations();
