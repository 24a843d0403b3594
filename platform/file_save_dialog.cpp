/*
 * Decides whether a typed name already carries an offered extension and appends the selected one
 * if not.
 */
#include "platform/file_save_dialog.h"

#include <QFileInfo>
#include <algorithm>

QString savedFileName(const QString &typed, const QList<FileSaveDialog::Choice> &choices,
                      int selected) {
    // Only the part after the last dot counts: "notes.v2" with "txt" selected becomes
    // "notes.v2.txt".
    const QString suffix = QFileInfo(typed).suffix();
    const bool offered =
        std::any_of(choices.cbegin(), choices.cend(), [&suffix](const FileSaveDialog::Choice &c) {
            return suffix.compare(c.extension, Qt::CaseInsensitive) == 0;
        });
    if (offered || selected < 0 || selected >= choices.size())
        return typed;
    return typed + u'.' + choices.at(selected).extension;
}
