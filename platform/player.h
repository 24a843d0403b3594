#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

enum class ProcessingState { Idle, Loading, Buffering, Ready, Completed };

// Plays one loaded audio file. Time spans are signed 64-bit microsecond counts.
// Events arrive on the UI thread; subscribers read the current values first.
class Player : public QObject {
    Q_OBJECT
public:
    static constexpr const char *interfaceName = "Player";
    using QObject::QObject;

    virtual qint64 position() const = 0;
    virtual std::optional<qint64> duration() const = 0;
    virtual bool playing() const = 0;
    virtual ProcessingState processingState() const = 0;

    // Loads from position zero, also when the file is already loaded; a later call supersedes an
    // earlier one still loading, which then throws. Throws PlatformError when it cannot load.
    virtual QCoro::Task<> setFile(const QString &path) = 0;
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> stop() = 0;
    virtual QCoro::Task<> seek(qint64 positionUs) = 0;
    virtual void release() = 0;

signals:
    void positionChanged(qint64 positionUs);
    void durationChanged(std::optional<qint64> durationUs);
    void stateChanged(bool playing, ProcessingState processingState);
};
