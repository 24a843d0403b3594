/*
 * Reduces transcripts to bare lower-case words and counts the word edits between two such lists.
 */
#include "word_error_rate.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

QStringList transcriptWords(const QString &text) {
    // Digits go too: "It's 5 o'clock." becomes "it's" and "o'clock".
    static const QRegularExpression notPartOfWords(u"[^a-z' ]"_s);
    return text.toLower().replace(notPartOfWords, u" "_s).split(u' ', Qt::SkipEmptyParts);
}

qsizetype wordEdits(const QStringList &reference, const QStringList &heard) {
    // Levenshtein distance over words, one row at a time.
    std::vector<qsizetype> previous(heard.size() + 1);
    std::vector<qsizetype> current(heard.size() + 1);
    for (qsizetype j = 0; j <= heard.size(); ++j)
        previous[j] = j;
    for (qsizetype i = 1; i <= reference.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= heard.size(); ++j) {
            const qsizetype substitution =
                previous[j - 1] + (reference[i - 1] == heard[j - 1] ? 0 : 1);
            current[j] = std::min({substitution, previous[j] + 1, current[j - 1] + 1});
        }
        std::swap(previous, current);
    }
    // The last swap left the finished row in `previous`. With an empty reference the loop never
    // runs, and the first row gives the number of heard words.
    return previous[heard.size()];
}
