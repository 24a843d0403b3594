#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <functional>

// Cuts a streamed answer into lines as its bytes arrive and hands each whole line on, so that a
// stream of any length is never held whole: only the line being read is bounded.
class AnswerLines {
public:
    // Takes one line without its line end; it may throw to end the stream.
    using Handler = std::function<void(QByteArrayView line)>;

    AnswerLines(qint64 lineLimit, Handler handler);

    // Throws PlatformError when a line grows past the limit, and whatever the handler throws.
    void take(QByteArrayView bytes);
    // The stream has ended: a last line without a line end still counts.
    void finish();

private:
    void hand(QByteArrayView line);

    qint64 m_lineLimit;
    Handler m_handler;
    QByteArray m_partial;
};
