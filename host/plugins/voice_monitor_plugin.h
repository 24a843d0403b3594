#pragma once

#include "platform/plugin_registry.h"
#include "platform/voice_monitor.h"

#include <memory>

class LiveEffect;
class MonitorLoop;

// The default input through a live voice effect to the default output, on the sound server's
// thread, so that the window never waits for the sound devices.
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
    std::unique_ptr<MonitorLoop> m_loop;
    bool m_running = false;
};

struct VoiceMonitorPlugin {
    static void registerWith(PluginRegistry::Registrar registrar);
};
