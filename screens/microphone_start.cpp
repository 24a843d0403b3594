#include "microphone_start.h"

#include "audio_provider.h"
#include "errors.h"
#include "screen_log.h"

#include <QPointer>

QCoro::Task<bool> startRecordingIfAllowed(AudioProvider *audio) {
    QPointer<AudioProvider> controller(audio);
    try {
        if (!co_await controller->hasPermission())
            co_return false;
        if (controller)
            co_await controller->startRecording();
    } catch (const std::exception &error) {
        qCWarning(lcScreens) << "Starting a recording failed:" << errorText(error);
    }
    co_return true;
}
