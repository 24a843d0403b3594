#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

class VoiceMonitor;

// Whether the user hears their voice live through an effect while they record, and the monitor
// doing it. The monitor runs exactly while a recording runs, monitoring is enabled, and a screen
// has asked for an effect. Enabled is remembered for the run only; it starts off.
class VoiceMonitoring : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Monitoring belongs to the audio controller")
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)

public:
    // Without a monitor, the platform's is taken when one is first needed.
    explicit VoiceMonitoring(std::shared_ptr<VoiceMonitor> monitor = nullptr,
                             QObject *parent = nullptr);
    ~VoiceMonitoring() override;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isRunning() const { return m_running; }
    // The effect to hear; empty when no screen wants monitoring.
    void setEffect(const QString &effectId);
    void setRecording(bool recording);
    // Stops for good.
    void release();

signals:
    void changed();
    // The monitor stopped by itself; `reason` says why.
    void failed(const QString &reason);

private:
    void update();
    VoiceMonitor *monitor();
    void onMonitorFailed(const QString &reason);

    std::shared_ptr<VoiceMonitor> m_monitor;
    bool m_enabled = false;
    bool m_recording = false;
    bool m_released = false;
    bool m_running = false;
    QString m_effect;
};
