#pragma once

#include "platform/errors.h"
#include "platform/recorder.h"

#include <QStringList>

// A recorder that answers as the test scripts it: a refused permission, a start or stop that
// fails, or a stop that has no file to report.
class ScriptedRecorder : public Recorder {
public:
    bool permission = true;
    std::optional<QString> startFailure;
    std::optional<QString> stopFailure;
    std::optional<QString> stopAnswer;
    QStringList calls;

    QCoro::Task<bool> hasPermission() override {
        calls.append(QStringLiteral("hasPermission"));
        co_return permission;
    }
    QCoro::Task<> start(const QString &path, const RecordingSettings &) override {
        calls.append(u"start " + path);
        if (startFailure)
            throw PlatformError(*startFailure);
        co_return;
    }
    QCoro::Task<std::optional<QString>> stop() override {
        calls.append(QStringLiteral("stop"));
        if (stopFailure)
            throw PlatformError(*stopFailure);
        // A copy: QCoro moves from what co_return names.
        co_return std::optional<QString>(stopAnswer);
    }
    void release() override { calls.append(QStringLiteral("release")); }
};
