#pragma once

#include <QString>
#include <QStringList>

// Wall times of commands run to their end, and the request bodies the benchmark sends.
namespace BenchTiming {

inline constexpr int runs = 3;

// The wall time of one run of a command, in seconds.
double seconds(const QString &program, const QStringList &arguments);
// The median of `runs` runs.
double medianSeconds(const QString &program, const QStringList &arguments);

// 1 000 characters of plain sentences.
QString thousandCharacters();
// curl's arguments for a synthesis of those 1 000 characters with `voice`.
QStringList synthesisBody(const QString &voice);

} // namespace BenchTiming
