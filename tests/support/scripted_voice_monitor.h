#pragma once

#include "platform/voice_monitor.h"

#include <QStringList>

// A voice monitor that only notes what it is asked ("start robot", "effect echo", "stop") and
// fails when the test says so, as a monitor whose device went away.
class ScriptedVoiceMonitor : public VoiceMonitor {
public:
    QStringList calls;

    void start(const QString &effectId) override {
        calls.append(u"start " + effectId);
        m_running = true;
    }
    void setEffect(const QString &effectId) override { calls.append(u"effect " + effectId); }
    void stop() override {
        calls.append(QStringLiteral("stop"));
        m_running = false;
    }
    bool isRunning() const override { return m_running; }

    void failWith(const QString &reason) {
        m_running = false;
        emit failed(reason);
    }

private:
    bool m_running = false;
};
