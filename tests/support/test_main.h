#pragma once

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

#define ORVALIN_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char **argv) {                                                              \
        IsolatedHome home;                                                                         \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
