#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

// The platform's dialog for choosing where a new file goes and which kind of file it is.
class FileSaveDialog {
public:
    static constexpr const char *interfaceName = "FileSaveDialog";

    // One kind of file on offer: its label ("Text (.txt)") and its extension ("txt").
    struct Choice {
        QString label;
        QString extension;
    };
    // Where to save, and the choice that was selected when the user confirmed.
    struct Answer {
        QString path;
        int choice = 0;
    };

    virtual ~FileSaveDialog() = default;

    // Opens in the folder of `suggestedPath` with its name filled in and the first choice
    // selected. The answered path is absolute and follows `savedFileName`; a file that exists
    // there is answered only once the user has confirmed replacing it. Nothing on cancel.
    virtual QCoro::Task<std::optional<Answer>> chooseSavePath(QString suggestedPath,
                                                              QList<Choice> choices) = 0;
};

// The name typed, kept when it ends in any choice's extension (in any case), else with the
// selected choice's extension added.
QString savedFileName(const QString &typed, const QList<FileSaveDialog::Choice> &choices,
                      int selected);
