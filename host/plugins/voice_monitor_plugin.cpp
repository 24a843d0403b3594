/*
 * Switches the monitor on and off from this object's thread, while the effect is shared with the
 * sound thread that processes the blocks. A loop failure ends the run here and is then announced.
 */
#include "host/plugins/voice_monitor_plugin.h"

#include "effects/live_effect.h"
#include "host/plugins/monitor_loop.h"
#include "providers/audio_log.h"

#include <stdexcept>

LiveVoiceMonitor::LiveVoiceMonitor()
    : m_effect(std::make_shared<LiveEffect>(MonitorLoop::sampleRate))
    , m_loop(std::make_unique<MonitorLoop>(m_effect, [this](const QString &reason) {
        // From the sound thread this call is queued, since closing the loop there would make the
        // thread wait for itself.
        QMetaObject::invokeMethod(this, [this, reason] { onLoopFailed(reason); });
    })) {
}

LiveVoiceMonitor::~LiveVoiceMonitor() = default;

void LiveVoiceMonitor::start(const QString &effectId) {
    setEffect(effectId);
    if (m_running)
        return;
    // Set before open(), which can report a failure before it returns; onLoopFailed() would
    // otherwise ignore it.
    m_running = true;
    // The sound server's thread is not running here: nothing is processing a block.
    m_effect->clear();
    m_loop->open();
}

void LiveVoiceMonitor::setEffect(const QString &effectId) {
    try {
        m_effect->select(effectId.toStdString());
    } catch (const std::invalid_argument &error) {
        qCWarning(lcAudio) << error.what();
    }
}

void LiveVoiceMonitor::stop() {
    if (!m_running)
        return;
    m_running = false;
    m_loop->close();
}

void LiveVoiceMonitor::onLoopFailed(const QString &reason) {
    if (!m_running)
        return;
    m_running = false;
    m_loop->close();
    emit failed(reason);
}

void VoiceMonitorPlugin::registerWith(PluginRegistry::Registrar registrar) {
    registrar.provide<VoiceMonitor>([] { return std::make_shared<LiveVoiceMonitor>(); });
}
