#pragma once

#include "platform/file_save_dialog.h"
#include "platform/plugin_registry.h"

// Qt's save dialog (the desktop's own where it provides one), one at a time, modal to the main
// window and centred on it. Replacing a file is confirmed once the file's extension is settled,
// so that the question is asked about the file that would really be replaced.
class QtFileSaveDialog : public FileSaveDialog {
public:
    QCoro::Task<std::optional<Answer>> chooseSavePath(QString suggestedPath,
                                                      QList<Choice> choices) override;
};

struct FileSaveDialogPlugin {
    static void registerWith(PluginRegistry::Registrar registrar);
};
