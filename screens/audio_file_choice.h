#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

// The extensions of the audio files the screens take, in lower case.
const QStringList &audioFileExtensions();

// Asks the platform's file-open dialog for one audio file. Nothing when the user cancels or the
// dialog fails; a failure goes to the log, as the screens show no message for it.
QCoro::Task<std::optional<QString>> chooseAudioFile();
