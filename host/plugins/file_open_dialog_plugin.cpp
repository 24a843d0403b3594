/*
 * Shows one file dialog at a time and suspends the caller until it is finished. Cancelling, an
 * empty selection and a dialog destroyed meanwhile all give no path.
 */
#include "host/plugins/file_open_dialog_plugin.h"

#include "host/plugins/dialog_placement.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace {
// The dialog on screen, if any: there is never more than one.
QPointer<QFileDialog> openDialog;
} // namespace

QCoro::Task<std::optional<QString>> QtFileOpenDialog::chooseFile(const QStringList &extensions) {
    // A finished dialog may still await deletion, but it is hidden and does not stop a new one.
    if (openDialog && openDialog->isVisible()) {
        // A second request while one dialog is open only brings that one forward.
        openDialog->raise();
        openDialog->activateWindow();
        co_return std::nullopt;
    }

    QStringList patterns;
    for (const QString &extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);

    // The QPointer turns null if the dialog is destroyed during the wait below.
    QPointer<QFileDialog> dialog = new QFileDialog();
    openDialog = dialog;
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Audio (") + patterns.join(u' ') + u')');
    attachTo(*dialog, mainWindow());
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    // Deletion waits for the event loop, so the selection can still be read, and the dialog is not
    // destroyed inside its own signal.
    dialog->deleteLater();
    const QStringList chosen = dialog->selectedFiles();
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    co_return QFileInfo(chosen.constFirst()).absoluteFilePath();
}

void FileOpenDialogPlugin::registerWith(PluginRegistry::Registrar registrar) {
    registrar.provide<FileOpenDialog>([] { return std::make_shared<QtFileOpenDialog>(); });
}
