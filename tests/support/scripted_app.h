#pragma once

// The whole application in a real window for tests that use it as a keyboard, screen reader
// or file manager would: one local service answers for both speech services, and scripted
// platform parts stand in where the user's desktop or a device would answer (the file-open
// and save dialogs, the recorder, the player and the URL opener).

#include "app/app_router.h"
#include "app/orvalin_app.h"
#include "app_window.h"
#include "local_http_server.h"
#include "provided_instance.h"
#include "providers/settings_provider.h"
#include "recording_url_opener.h"
#include "scripted_file_dialog.h"
#include "scripted_player.h"
#include "scripted_preference_store.h"
#include "scripted_recorder.h"
#include "scripted_save_dialog.h"
#include "services/api_service.h"

#include <QQuickItem>
#include <QTest>

class ScriptedApp {
public:
    ScriptedApp() {
        server.answer("/health", ScriptedResponse::text(200, "ok"));
        server.answer("/api/voices", ScriptedResponse::json(200, R"({"voices":["nova","echo"]})"));
        server.answer("/api/transcribe", ScriptedResponse::json(200, R"({"text":"Hello there"})"));
        server.answer("/api/synthesize", ScriptedResponse::text(200, "RIFF", "audio/wav"));
        window = std::make_unique<AppWindow>(std::make_shared<ScriptedPreferenceStore>());
        // The store's load ends by setting the client's addresses; ours come after it.
        if (!QTest::qWaitFor(
                [this] { return settings()->sttUrl() == SettingsProvider::defaultSttUrl(); }))
            qFatal("The settings never loaded");
        ApiService::sttBaseUrl = server.url();
        ApiService::ttsBaseUrl = server.url();

        provideInstance<FileOpenDialog>(QStringLiteral("TestFileOpenDialog"), dialog);
        provideInstance<FileSaveDialog>(QStringLiteral("TestFileSaveDialog"), saveDialog);
        provideInstance<Recorder>(QStringLiteral("TestRecorder"), recorder);
        provideInstance<Player>(QStringLiteral("TestPlayer"), player);
        provideInstance<UrlOpener>(QStringLiteral("TestUrlOpener"), urlOpener);
    }

    LocalHttpServer server;
    std::shared_ptr<ScriptedFileDialog> dialog = std::make_shared<ScriptedFileDialog>();
    std::shared_ptr<ScriptedSaveDialog> saveDialog = std::make_shared<ScriptedSaveDialog>();
    std::shared_ptr<ScriptedRecorder> recorder = std::make_shared<ScriptedRecorder>();
    std::shared_ptr<ScriptedPlayer> player = std::make_shared<ScriptedPlayer>();
    std::shared_ptr<RecordingUrlOpener> urlOpener = std::make_shared<RecordingUrlOpener>();
    std::unique_ptr<AppWindow> window;

    SettingsProvider *settings() const { return window->app()->settings(); }
    QQuickView &view() const { return window->view(); }
    static QString location() { return AppRouter::instance().location(); }

    // The item that takes the focus and the accessibility actions of a named control: a
    // feature card's button, a multi-line field's text area, else the named item itself.
    QQuickItem *control(const QString &objectName) const {
        // The screen on top first: the home screen beneath has controls of the same names.
        QQuickItem *named = AppWindow::findIn(window->currentScreen(), objectName);
        if (!named)
            named = window->item(objectName);
        for (const char *inner : {"button", "textArea"})
            if (auto *item = named->property(inner).value<QQuickItem *>())
                return item;
        return named;
    }
    QQuickItem *focused() const { return view().activeFocusItem(); }

    QString snackbarText() const { return window->snackbarText(); }
    int requestsTo(const QByteArray &path) const {
        const QList<RecordedRequest> requests = server.requests();
        return int(std::count_if(
            requests.cbegin(), requests.cend(),
            [&path](const RecordedRequest &request) { return request.path() == path; }));
    }
};
