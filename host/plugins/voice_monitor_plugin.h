#pragma once

#include "platform/plugin_registry.h"
#include "platform/voice_monitor.h"

#include <QThread>
#include <memory>

class LiveEffect;
class MonitorLoop;

// The default input through a live voice effect to the default output, with Qt Multimedia, on a
// thread of its own so that the window never waits for the sound devices.
class LiveVoiceMonitor : public VoiceMonitor {
    Q_OBJECT
public:
    LiveVoiceMonitor();
    ~LiveVoiceMonitor() override;

    void start(const QString &effectId) override;
    void setEffect(const QString &effectId) override;
    void stop() override;
    bool isRunning() const override { return m_running; }

private:
    void onLoopFailed(const QString &reason);

    std::shared_ptr<LiveEffect> m_effect;
    QThread m_thread;
    // Lives on m_thread, which deletes it when it ends.
    MonitorLoop *m_loop = nullptr;
    bool m_running = false;
};

struct VoiceMonitorPlugin {
    static void registerWith(PluginRegistry::Registrar registrar);
};
