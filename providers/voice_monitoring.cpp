/*
 * Folds the enabled, recording and released flags and the chosen effect into one wish, and starts
 * or stops the monitor when that wish differs from m_running. The setters store their value and
 * leave the decision to update(); a failure reported by the monitor clears m_running directly.
 */
#include "providers/voice_monitoring.h"

#include "platform/plugin_registry.h"
#include "platform/voice_monitor.h"
#include "providers/audio_log.h"

VoiceMonitoring::VoiceMonitoring(std::shared_ptr<VoiceMonitor> monitor, QObject *parent)
    : QObject(parent)
    , m_monitor(std::move(monitor)) {
    if (m_monitor)
        connect(m_monitor.get(), &VoiceMonitor::failed, this, &VoiceMonitoring::onMonitorFailed);
}

VoiceMonitoring::~VoiceMonitoring() {
    release();
}

void VoiceMonitoring::setEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    update();
    emit changed();
}

void VoiceMonitoring::setEffect(const QString &effectId) {
    if (effectId == m_effect)
        return;
    m_effect = effectId;
    // A running monitor switches effects in place, because update() sees no difference between two
    // non-empty effects; an empty one makes update() stop it.
    if (m_running && !m_effect.isEmpty())
        m_monitor->setEffect(m_effect);
    update();
}

void VoiceMonitoring::setRecording(bool recording) {
    if (recording == m_recording)
        return;
    m_recording = recording;
    update();
}

void VoiceMonitoring::release() {
    // Nothing clears this flag, so later setter calls cannot start the monitor again.
    m_released = true;
    update();
}

void VoiceMonitoring::update() {
    const bool wanted = !m_released && m_enabled && m_recording && !m_effect.isEmpty();
    if (wanted == m_running)
        return;
    if (wanted) {
        VoiceMonitor *live = monitor();
        // m_running stays false here, so the next update() that wants the monitor tries to create
        // it again.
        if (!live)
            return;
        live->start(m_effect);
    } else {
        // m_monitor is set here, as m_running becomes true only after a start through it.
        m_monitor->stop();
    }
    m_running = wanted;
    emit changed();
}

VoiceMonitor *VoiceMonitoring::monitor() {
    if (!m_monitor) {
        try {
            m_monitor = PluginRegistry::instance().create<VoiceMonitor>();
        } catch (const PlatformError &error) {
            qCWarning(lcAudio).noquote() << u"The voice cannot be monitored:" << error.text();
            return nullptr;
        }
        connect(m_monitor.get(), &VoiceMonitor::failed, this, &VoiceMonitoring::onMonitorFailed);
    }
    return m_monitor.get();
}

void VoiceMonitoring::onMonitorFailed(const QString &reason) {
    if (!m_running)
        return;
    m_running = false;
    emit changed();
    emit failed(reason);
}
