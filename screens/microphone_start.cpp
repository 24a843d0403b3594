#include "microphone_start.h"

#include "audio_provider.h"
#include "errors.h"
#include "screen_log.h"

#include <QPointer>

QCoro::Task<std::optional<QString>> startRecordingIfAllowed(AudioProvider *audio) {
    QPointer<AudioProvider> controller(audio);
    try {
        if (!co_await controller->hasPermission())
            co_return QStringLiteral("Microphone permission denied");
        if (controller)
            co_await controller->startRecording();
    } catch (const std::exception &error) {
        qCWarning(lcScreens) << "Starting a recording failed:" << errorText(error);
        // A record button that silently does nothing leaves the user guessing; the cause (a
        // documents folder that cannot be written, a microphone that cannot be opened) is told.
        co_return QStringLiteral("Recording failed: ") + errorText(error);
    }
    co_return std::nullopt;
}
