#include "microphone_start.h"

#include "audio_provider.h"
#include "errors.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcMicrophoneStart, "orvalin.screens")

QCoro::Task<bool> startRecordingIfAllowed(AudioProvider *audio) {
    QPointer<AudioProvider> controller(audio);
    try {
        if (!co_await controller->hasPermission())
            co_return false;
        if (controller)
            co_await controller->startRecording();
    } catch (const std::exception &error) {
        qCWarning(lcMicrophoneStart) << "Starting a recording failed:" << errorText(error);
    }
    co_return true;
}
