#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The hub screen's state: whether each speech service answered its last health probe, and
// whether the first check is still running. A check runs at creation and on every refresh.
class HomeScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool sttOnline READ sttOnline NOTIFY changed)
    Q_PROPERTY(bool ttsOnline READ ttsOnline NOTIFY changed)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)

public:
    explicit HomeScreen(QObject *parent = nullptr);

    bool sttOnline() const { return m_sttOnline; }
    bool ttsOnline() const { return m_ttsOnline; }
    bool checking() const { return m_checking; }

    // Probes both services at once and shows both results together when the slower one has
    // answered. Never sets `checking` again: a refresh keeps the last result until then.
    Q_INVOKABLE void checkServices();

signals:
    void changed();

private:
    static QCoro::Task<> runCheck(QPointer<HomeScreen> screen);

    bool m_sttOnline = false;
    bool m_ttsOnline = false;
    bool m_checking = true;
};
