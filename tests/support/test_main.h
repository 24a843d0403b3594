#pragma once

#include "services/curl_multi.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

// Every test process gets a fresh, empty home directory so that it never reads or writes the
// user's settings or documents, and never sees what an earlier run left behind.
class IsolatedHome {
public:
    IsolatedHome() {
        const QByteArray home = m_dir.path().toUtf8();
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", home + "/.config");
        qputenv("XDG_DATA_HOME", home + "/.local/share");
        qputenv("XDG_CACHE_HOME", home + "/.cache");
        qputenv("XDG_STATE_HOME", home + "/.local/state");
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Requests still on their way when the last test ends (a probe the screen started, an answer
// not yet read) are let end, so that the coroutines waiting for them finish and free what they
// hold instead of leaving it to the process's exit, where the leak checker would report it.
inline void letRequestsEnd() {
    for (int round = 0; round < 5; ++round) {
        // The coroutines resume from queued calls; what they start next is waited for too.
        QCoreApplication::processEvents();
        if (!CurlMulti::busy())
            break;
        // A request that never ends is left to the leak checker to name.
        (void)QTest::qWaitFor([] { return !CurlMulti::busy(); }, 10000);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

#define ORVALIN_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char **argv) {                                                              \
        IsolatedHome home;                                                                         \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        int failures = 0;                                                                          \
        {                                                                                          \
            TestObject test;                                                                       \
            QTEST_SET_MAIN_SOURCE_PATH                                                             \
            failures = QTest::qExec(&test, argc, argv);                                            \
        }                                                                                          \
        letRequestsEnd();                                                                          \
        return failures;                                                                           \
    }
