/*
 * Splits arriving bytes at line feeds; text after the last one waits in m_partial for the next
 * take() or for finish().
 */
#include "services/answer_lines.h"

#include "platform/errors.h"

using namespace Qt::StringLiterals;

AnswerLines::AnswerLines(qint64 lineLimit, Handler handler)
    : m_lineLimit(lineLimit)
    , m_handler(std::move(handler)) {
}

void AnswerLines::take(QByteArrayView bytes) {
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        const QByteArrayView piece = end < 0 ? bytes : bytes.first(end);
        // Checked before anything is stored, so m_partial never outgrows the limit; a line of
        // exactly the limit passes.
        if (m_partial.size() + piece.size() > m_lineLimit) {
            throw PlatformError(u"The service sent a line longer than %1 MiB"_s.arg(
                QString::number(m_lineLimit >> 20)));
        }
        if (end < 0) {
            m_partial.append(piece);
            return;
        }
        // A line lying whole in the input is handed on as a view, without a copy.
        if (m_partial.isEmpty()) {
            hand(piece);
        } else {
            m_partial.append(piece);
            hand(std::exchange(m_partial, {}));
        }
        bytes = bytes.sliced(end + 1);
    }
}

void AnswerLines::finish() {
    if (!m_partial.isEmpty())
        hand(std::exchange(m_partial, {}));
}

void AnswerLines::hand(QByteArrayView line) {
    // Lines may end in CRLF, and the cut was made at the line feed only.
    if (line.endsWith('\r'))
        line.chop(1);
    if (!line.trimmed().isEmpty())
        m_handler(line);
}
