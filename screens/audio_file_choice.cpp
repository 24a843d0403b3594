/*
 * Passes the accepted extensions to the platform's file-open dialog and waits for the answer; an
 * exception from creating the dialog or waiting for it is logged and ends in the same empty result
 * as a cancel.
 */
#include "audio_file_choice.h"

#include "errors.h"
#include "file_open_dialog.h"
#include "plugin_registry.h"
#include "screen_log.h"

#include <QStringList>

const QStringList &audioFileExtensions() {
    // Built on the first call and shared afterwards, so callers may keep the reference.
    static const QStringList extensions{QStringLiteral("aac"), QStringLiteral("midi"),
                                        QStringLiteral("mp3"), QStringLiteral("ogg"),
                                        QStringLiteral("wav")};
    return extensions;
}

QCoro::Task<std::optional<QString>> chooseAudioFile() {
    try {
        // Held for the whole wait, so the dialog outlives a screen closed meanwhile.
        const auto dialog = PluginRegistry::instance().create<FileOpenDialog>();
        co_return co_await dialog->chooseFile(audioFileExtensions());
    } catch (const std::exception &error) {
        qCWarning(lcScreens) << "Choosing an audio file failed:" << errorText(error);
    }
    co_return std::nullopt;
}
