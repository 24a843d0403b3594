#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// Asks the platform's file-open dialog for one audio file. Nothing when the user cancels or the
// dialog fails; a failure goes to the log, as the screens show no message for it.
QCoro::Task<std::optional<QString>> chooseAudioFile();
