#pragma once

#include "platform/file_save_dialog.h"

#include <QDir>
#include <QFileInfo>

// A save dialog that answers as the test scripts it: the name the user types (a bare name goes
// into the suggested folder) with the choice selected, or a cancel when `typedName` holds
// nothing. An existing file is answered only when `confirmsReplacing` is set, as when the user
// agrees to replace it. It records every request.
class ScriptedSaveDialog : public FileSaveDialog {
public:
    struct Request {
        QString suggestedPath;
        QList<Choice> choices;
    };

    std::optional<QString> typedName;
    int selectedChoice = 0;
    bool confirmsReplacing = true;
    QList<Request> requests;

    QCoro::Task<std::optional<Answer>> chooseSavePath(QString suggestedPath,
                                                      QList<Choice> choices) override {
        requests.append({suggestedPath, choices});
        if (!typedName)
            co_return std::nullopt;
        const QString typed = QFileInfo(*typedName).isAbsolute()
                                  ? *typedName
                                  : QFileInfo(suggestedPath).absoluteDir().filePath(*typedName);
        const QString path = savedFileName(typed, choices, selectedChoice);
        if (QFileInfo::exists(path) && !confirmsReplacing)
            co_return std::nullopt;
        co_return Answer{path, selectedChoice};
    }
};
