#pragma once

#include "file_open_dialog.h"
#include "plugin_registry.h"

// Qt's file dialog, shown window-modal without blocking the event loop.
class QtFileOpenDialog : public FileOpenDialog {
public:
    QCoro::Task<std::optional<QString>> chooseFile(const QStringList &extensions) override;
};

struct FileOpenDialogPlugin {
    static void registerWith(PluginRegistry::Registrar registrar);
};
