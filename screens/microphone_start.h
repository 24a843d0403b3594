#pragma once

#include <QCoroTask>

class AudioProvider;

// The record buttons' start: asks for the microphone and starts a recording when allowed.
// Answers false when permission was refused; a failure of the controller goes to the log.
QCoro::Task<bool> startRecordingIfAllowed(AudioProvider *audio);
