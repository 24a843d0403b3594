#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class AudioProvider;

// The record buttons' start: asks for the microphone and starts a recording when allowed.
// Answers what to tell the user when no recording started: permission was refused, or the
// controller could not start (the failure also goes to the log); nothing when it started.
QCoro::Task<std::optional<QString>> startRecordingIfAllowed(AudioProvider *audio);
