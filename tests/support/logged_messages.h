#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>

// Keeps the text of every message logged while it lives, from any thread, and passes each on to
// the handler installed before it (Qt Test's, which checks the messages a test expects), so that
// a test can wait for a message as for any other event:
//
//     LoggedMessages logged;
//     settings->setTtsUrl(...);
//     QTRY_VERIFY(logged.contains(QRegularExpression("Storing .* failed")));
class LoggedMessages {
public:
    LoggedMessages() {
        current() = this;
        m_previous = qInstallMessageHandler(&LoggedMessages::keep);
    }
    ~LoggedMessages() {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    LoggedMessages(const LoggedMessages &) = delete;
    LoggedMessages &operator=(const LoggedMessages &) = delete;

    bool contains(const QRegularExpression &pattern) const {
        const QMutexLocker lock(&m_mutex);
        return !m_texts.filter(pattern).isEmpty();
    }

private:
    static LoggedMessages *&current() {
        static LoggedMessages *instance = nullptr;
        return instance;
    }
    static void keep(QtMsgType type, const QMessageLogContext &context, const QString &text) {
        LoggedMessages *self = current();
        {
            const QMutexLocker lock(&self->m_mutex);
            self->m_texts.append(text);
        }
        if (self->m_previous)
            self->m_previous(type, context, text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(text));
    }

    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_texts;
};
