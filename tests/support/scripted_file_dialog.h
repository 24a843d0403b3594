#pragma once

#include "file_open_dialog.h"

#include <QStringList>

// A file-open dialog that answers as the test scripts it: a chosen path, or a cancel when
// `answer` holds nothing. It records the extensions of every request.
class ScriptedFileDialog : public FileOpenDialog {
public:
    std::optional<QString> answer;
    QList<QStringList> requests;

    QCoro::Task<std::optional<QString>> chooseFile(const QStringList &extensions) override {
        requests.append(extensions);
        // A copy: QCoro moves from what co_return names.
        co_return std::optional<QString>(answer);
    }
};
