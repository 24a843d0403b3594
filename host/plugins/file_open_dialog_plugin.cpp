#include "host/plugins/file_open_dialog_plugin.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <algorithm>

namespace {
// The dialog on screen, if any: there is never more than one.
QPointer<QFileDialog> openDialog;

// The window the user works in, which the dialog belongs to and blocks while it is open.
QWindow *mainWindow() {
    if (QWindow *focused = QGuiApplication::focusWindow())
        return focused;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    const auto shown = std::find_if(windows.cbegin(), windows.cend(), [](const QWindow *window) {
        return window->isVisible() && !window->transientParent();
    });
    return shown != windows.cend() ? *shown : nullptr;
}

// Modal to the main window and centred on it. The platform's own dialog (an XDG portal or
// the desktop's platform theme) finds its parent through the same transient parent.
void attachTo(QFileDialog &dialog, QWindow *window) {
    if (!window)
        return;
    dialog.setWindowModality(Qt::WindowModal);
    dialog.winId();
    dialog.windowHandle()->setTransientParent(window);
    dialog.adjustSize();
    dialog.move(window->geometry().center() - dialog.rect().center());
}
} // namespace

QCoro::Task<std::optional<QString>> QtFileOpenDialog::chooseFile(const QStringList &extensions) {
    if (openDialog && openDialog->isVisible()) {
        // A second request while one dialog is open only brings that one forward.
        openDialog->raise();
        openDialog->activateWindow();
        co_return std::nullopt;
    }

    QStringList patterns;
    for (const QString &extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);

    QPointer<QFileDialog> dialog = new QFileDialog();
    openDialog = dialog;
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Audio (") + patterns.join(u' ') + u')');
    attachTo(*dialog, mainWindow());
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    dialog->deleteLater();
    const QStringList chosen = dialog->selectedFiles();
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    co_return QFileInfo(chosen.constFirst()).absoluteFilePath();
}

void FileOpenDialogPlugin::registerWith(PluginRegistry::Registrar registrar) {
    registrar.provide<FileOpenDialog>([] { return std::make_shared<QtFileOpenDialog>(); });
}
