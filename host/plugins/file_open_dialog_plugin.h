#pragma once

#include "platform/file_open_dialog.h"
#include "platform/plugin_registry.h"

// Qt's file dialog (the desktop's own where it provides one), one at a time, modal to the
// main window and centred on it, without blocking the event loop.
class QtFileOpenDialog : public FileOpenDialog {
public:
    QCoro::Task<std::optional<QString>> chooseFile(const QStringList &extensions) override;
};

struct FileOpenDialogPlugin {
    static void registerWith(PluginRegistry::Registrar registrar);
};
