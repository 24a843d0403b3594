#pragma once

#include <QByteArray>
#include <curl/curl.h>
#include <exception>

class AnswerFile;
class AnswerLines;

// Takes the body of the final answer of a transfer from curl, as its status asks: the body of a
// 200 answer is dropped, kept in memory up to `okLimit`, saved to a file, or (when it comes as
// newline-delimited JSON) handed on line by line as it arrives; the body of any other
// status is kept up to `otherLimit`. The body of a redirect that will be followed is dropped.
// Past a limit it stops the transfer rather than let an endless answer fill memory.
class AnswerReader {
public:
    enum class OkBody { Drop, Keep, Save, KeepOrLines };
    struct Limits {
        qint64 okLimit = 0;    // past it the answer is refused as too large
        qint64 otherLimit = 0; // past it the body is cut and marked so
    };

    // `okFile` is where a 200 body goes when it is saved, `okLines` where a streamed one goes.
    AnswerReader(CURL *easy, OkBody okBody, Limits limits, AnswerFile *okFile = nullptr,
                 AnswerLines *okLines = nullptr);

    // Installs the reader as the transfer's write callback.
    void attach();
    // Forgets what an earlier request of the chain brought.
    void restart();

    // The kept body: empty when it was dropped or saved.
    QByteArray body() const { return m_body; }
    // The kept body of a non-200 answer reached its limit and the transfer was stopped there.
    bool cut() const { return m_cut; }
    // The body of a 200 answer went past its limit and the transfer was stopped.
    bool tooLarge() const { return m_tooLarge; }
    // The body of a 200 answer went to the lines rather than into memory.
    bool streamed() const { return m_streamed; }
    // Saving the body or handling a line failed (the transfer was stopped); rethrows that.
    void rethrowFailure() const;

private:
    static size_t receive(char *data, size_t size, size_t count, void *self);
    bool take(QByteArrayView bytes);
    // False once the limit is passed; what fits is kept.
    bool keep(QByteArrayView bytes, qint64 limit);
    bool save(QByteArrayView bytes);
    bool handLines(QByteArrayView bytes);

    CURL *m_easy;
    OkBody m_okBody;
    Limits m_limits;
    AnswerFile *m_okFile;
    AnswerLines *m_okLines;
    QByteArray m_body;
    bool m_cut = false;
    bool m_tooLarge = false;
    bool m_streamed = false;
    std::exception_ptr m_failure;
};
