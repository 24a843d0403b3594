#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Whether the audio controller is recording the microphone. Kept in its own namespace so that
// the enumeration reaches QML as the type `RecordingState`.
namespace Recording {
Q_NAMESPACE
QML_NAMED_ELEMENT(RecordingState)

enum class RecordingState { idle, recording };
Q_ENUM_NS(RecordingState)
} // namespace Recording

using RecordingState = Recording::RecordingState;
