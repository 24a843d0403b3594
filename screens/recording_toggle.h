#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class AudioProvider;

// What pressing a record button did.
struct RecordingToggle {
    // The microphone was refused; no recording started.
    bool permissionDenied = false;
    // The recording this press stopped, when it left a file.
    std::optional<QString> finishedRecording;
};

// The record buttons' press: starts a recording when none runs (asking for the microphone
// first), or stops the running one. A failure of the controller goes to the log and the press
// then did nothing.
QCoro::Task<RecordingToggle> toggleRecording(AudioProvider *audio);
