#pragma once

#include <QObject>
#include <QString>

// Lets the user hear the system's default input through a voice effect on the default output as
// they speak. Every call returns at once; the sound is handled on a thread of the monitor's own.
class VoiceMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr const char *interfaceName = "VoiceMonitor";
    using QObject::QObject;

    // Starts hearing the input through the effect with id `effectId`, or changes the effect of
    // the running monitor.
    virtual void start(const QString &effectId) = 0;
    // Changes what is heard from the next few milliseconds on; nothing when not running.
    virtual void setEffect(const QString &effectId) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

signals:
    // The monitor stopped by itself: the input or the output could not be opened or went away.
    void failed(const QString &reason);
};
