/*
 * Asks for a path and a format in a loop. Each round opens the dialog, finds the chosen format,
 * lets savedFileName() settle the path and, if that file exists, asks before replacing it. A
 * refusal opens the same dialog again, while cancelling it ends with no answer.
 */
#include "host/plugins/file_save_dialog_plugin.h"

#include "host/plugins/dialog_placement.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
// The dialog on screen, if any: there is never more than one.
QPointer<QFileDialog> openDialog;

// Qt answers the filter as listed or, with its details hidden, as shown: the label alone.
int selectedChoice(const QFileDialog &dialog, const QList<FileSaveDialog::Choice> &choices) {
    // With the label "Text", both "Text (*.txt)" and the bare "Text" match.
    const QString selected = dialog.selectedNameFilter();
    for (qsizetype i = 0; i < choices.size(); ++i)
        if (selected.startsWith(choices.at(i).label))
            return int(i);
    // A filter that matches no label counts as the first choice.
    return 0;
}

// The path is a copy, because the coroutine suspends while the question is open.
QCoro::Task<bool> confirmedReplacing(QString path) {
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Warning, u"Replace File"_s,
                        u"“%1” already exists. Replace it?"_s.arg(QFileInfo(path).fileName()),
                        QMessageBox::Yes | QMessageBox::Cancel);
    box->button(QMessageBox::Yes)->setText(u"Replace"_s);
    // Pressing Enter without thinking keeps the existing file.
    box->setDefaultButton(QMessageBox::Cancel);
    attachTo(*box, mainWindow());
    box->open();
    co_await qCoro(box.get(), &QDialog::finished);
    if (!box)
        co_return false;
    box->deleteLater();
    // The new text changed only the label, so the button is still known as Yes. Any other way of
    // closing the box counts as a refusal.
    co_return box->standardButton(box->clickedButton()) == QMessageBox::Yes;
}
} // namespace

QCoro::Task<std::optional<FileSaveDialog::Answer>>
QtFileSaveDialog::chooseSavePath(QString suggestedPath, QList<Choice> choices) {
    if (openDialog && openDialog->isVisible()) {
        // A second request while one dialog is open only brings that one forward.
        openDialog->raise();
        openDialog->activateWindow();
        co_return std::nullopt;
    }

    QStringList filters;
    for (const Choice &choice : choices)
        filters.append(choice.label + u" (*."_s + choice.extension + u')');

    QPointer<QFileDialog> dialog = new QFileDialog();
    openDialog = dialog;
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The labels already name their extension; replacing is confirmed below instead.
    dialog->setOptions(QFileDialog::HideNameFilterDetails | QFileDialog::DontConfirmOverwrite);
    dialog->setNameFilters(filters);
    // The suggestion supplies both the starting folder and the name filled in.
    const QFileInfo suggested(suggestedPath);
    dialog->setDirectory(suggested.absolutePath());
    dialog->selectFile(suggested.fileName());
    attachTo(*dialog, mainWindow());
    while (true) {
        dialog->open();
        const int result = co_await qCoro(dialog.get(), &QDialog::finished);
        if (!dialog)
            co_return std::nullopt;
        const QStringList chosen = dialog->selectedFiles();
        if (result != QDialog::Accepted || chosen.isEmpty()) {
            dialog->deleteLater();
            co_return std::nullopt;
        }
        // Read before the question is awaited, while the dialog is known to exist.
        const int choice = selectedChoice(*dialog, choices);
        const QString path =
            savedFileName(QFileInfo(chosen.constFirst()).absoluteFilePath(), choices, choice);
        // A path that does not exist yet skips the question.
        if (!QFileInfo::exists(path) || co_await confirmedReplacing(path)) {
            // The dialog may have gone during the question; the answer is built from local copies
            // and is still given.
            if (dialog)
                dialog->deleteLater();
            co_return Answer{path, choice};
        }
        if (!dialog)
            co_return std::nullopt;
        // Not replaced: the user picks another name.
    }
}

void FileSaveDialogPlugin::registerWith(PluginRegistry::Registrar registrar) {
    registrar.provide<FileSaveDialog>([] { return std::make_shared<QtFileSaveDialog>(); });
}
