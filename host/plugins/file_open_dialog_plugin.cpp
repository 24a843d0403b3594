#include "file_open_dialog_plugin.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

QCoro::Task<std::optional<QString>> QtFileOpenDialog::chooseFile(const QStringList &extensions) {
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);

    QPointer<QFileDialog> dialog = new QFileDialog();
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Audio (") + patterns.join(u' ') + u')');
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
