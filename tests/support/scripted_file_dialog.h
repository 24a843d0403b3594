#pragma once

#include "platform/file_open_dialog.h"

#include <QCoroTimer>
#include <QStringList>
#include <chrono>

// A file-open dialog that answers as the test scripts it: a chosen path, or a cancel when
// `answer` holds nothing. While `held` is set it stays open, as for a user still choosing, and
// answers once the test clears it. It records the extensions of every request.
class ScriptedFileDialog : public FileOpenDialog {
public:
    std::optional<QString> answer;
    bool held = false;
    QList<QStringList> requests;

    QCoro::Task<std::optional<QString>> chooseFile(const QStringList &extensions) override {
        requests.append(extensions);
        while (held)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        // A copy: QCoro moves from what co_return names.
        co_return std::optional<QString>(answer);
    }
};
