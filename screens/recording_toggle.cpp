/*
 * Decides from the controller's state whether a press stops the running recording or asks for
 * permission and starts one.
 */
#include "recording_toggle.h"

#include "audio_provider.h"
#include "errors.h"
#include "screen_log.h"

#include <QPointer>

QCoro::Task<RecordingToggle> toggleRecording(AudioProvider *audio) {
    QPointer<AudioProvider> controller(audio);
    RecordingToggle toggle;
    if (!controller)
        co_return toggle;
    try {
        if (controller->state() == RecordingState::recording) {
            toggle.finishedRecording = co_await controller->stopRecording();
        } else if (!co_await controller->hasPermission()) {
            toggle.permissionDenied = true;
        } else if (controller) {
            // The controller may be destroyed while the permission request is awaited, so the
            // QPointer is tested again before use.
            co_await controller->startRecording();
        }
    } catch (const std::exception &error) {
        qCWarning(lcScreens) << "Starting or stopping a recording failed:" << errorText(error);
    }
    // A started recording and a caught failure both return the defaults.
    co_return toggle;
}
