/*
 * Logs requests in call order without acting on them, while the getters return whatever the test
 * put in the public fields. The send methods only emit, so a test that needs getters and signals
 * to agree sets the matching field first.
 */
#pragma once

#include "platform/errors.h"
#include "platform/player.h"

#include <QStringList>

// A player whose events the test sends itself, in exactly the order it needs. It records every
// request and fails the one named in `failing` with `failure`.
class ScriptedPlayer : public Player {
public:
    qint64 currentPosition = 0;
    std::optional<qint64> currentDuration;
    bool currentPlaying = false;
    ProcessingState currentState = ProcessingState::Idle;
    QStringList calls;
    QString failing;
    QString failure = QStringLiteral("The audio device went away");

    qint64 position() const override { return currentPosition; }
    std::optional<qint64> duration() const override { return currentDuration; }
    bool playing() const override { return currentPlaying; }
    ProcessingState processingState() const override { return currentState; }

    // The body runs as soon as it is called, so the request is logged before the task is awaited;
    // what record() throws is rethrown at co_await.
    QCoro::Task<> setFile(const QString &path) override {
        record(u"setFile " + path);
        co_return;
    }
    QCoro::Task<> play() override {
        record(QStringLiteral("play"));
        co_return;
    }
    QCoro::Task<> pause() override {
        record(QStringLiteral("pause"));
        co_return;
    }
    QCoro::Task<> stop() override {
        record(QStringLiteral("stop"));
        co_return;
    }
    QCoro::Task<> seek(qint64 positionUs) override {
        record(u"seek " + QString::number(positionUs));
        co_return;
    }
    // Bypasses record(), so `failing` has no effect here.
    void release() override { calls.append(QStringLiteral("release")); }

    void sendPosition(qint64 positionUs) { emit positionChanged(positionUs); }
    void sendDuration(std::optional<qint64> durationUs) { emit durationChanged(durationUs); }
    void sendState(bool playing, ProcessingState state) { emit stateChanged(playing, state); }

private:
    void record(const QString &call) {
        calls.append(call);
        // Matches by prefix, so "seek" fails "seek 1500" too. Without the empty check every call
        // would fail, as any string starts with an empty one.
        if (!failing.isEmpty() && call.startsWith(failing))
            throw PlatformError(failure);
    }
};
