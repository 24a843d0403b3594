#pragma once

#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <memory>

// How a morph ended: its file written whole, or not at all and why (empty when it was stopped).
struct MorphOutcome {
    bool written = false;
    QString failure;
};

// One effect applied to one file on a worker thread.
class MorphWork {
public:
    // Where morphs run: each on a thread of its own, started from the thread that starts the
    // morph and so with its rights, and ended when the morph ends. The pool waits for its
    // threads when the program ends.
    static QThreadPool &threads();

    // The progress the future reports is in thousandths.
    static constexpr int progressScale = 1000;

    // Applies `effectId` to `inputPath` into `outputPath`. The future reports its progress range
    // and values only for inputs longer than a few seconds.
    static MorphWork start(const QString &inputPath, const QString &effectId,
                           const QString &outputPath);

    QFuture<MorphOutcome> future() const { return m_future; }
    // Asks the work to end soon; it leaves no output file behind and its future still finishes.
    void stop() const {
        if (m_stopped)
            m_stopped->store(true);
    }

private:
    QFuture<MorphOutcome> m_future;
    std::shared_ptr<std::atomic_bool> m_stopped;
};
