#pragma once

#include <QString>
#include <QStringList>

// Words of a transcript compared without case or punctuation.
QStringList transcriptWords(const QString &text);

// The least number of word substitutions, insertions and deletions that turn `heard` into
// `reference`.
qsizetype wordEdits(const QStringList &reference, const QStringList &heard);
