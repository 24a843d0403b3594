// Fuzz entry for reading the stored preferences: the input is the preference file's content,
// loaded by the settings store through the INI preference store, as at the application's start.
// Checked: the theme mode is one of the three; a failed load leaves all six defaults and the
// client's addresses untouched, a successful one hands the loaded addresses to the client, which
// can parse them; the file is never written; at most one change is announced.

#include "fuzz_input.h"
#include "host/plugins/preference_store_plugin.h"
#include "providers/settings_provider.h"
#include "services/api_service.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

struct Environment {
    int argc = 1;
    char name[16] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    QTemporaryDir folder;
    QString file = folder.filePath(u"Orvalin.conf"_s);

    Environment() {
        check(folder.isValid());
        // Each garbage file would log its failed load, and Qt warns about the values it cannot
        // read back.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    }
};

Environment &environment() {
    static Environment instance;
    return instance;
}

QCoro::Task<> loadThenQuit(SettingsProvider &settings, bool &done, QEventLoop &loop) {
    co_await settings.init();
    done = true;
    loop.quit();
}

QByteArray fileContent(const QString &path) {
    QFile file(path);
    check(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

bool sameNumber(double a, double b) {
    return a == b || (a != a && b != b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const Environment &env = environment();
    const QByteArray stored(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(env.file);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(stored) == stored.size());
    }
    const QString untouched = u"untouched"_s;
    ApiService::sttBaseUrl = untouched;
    ApiService::ttsBaseUrl = untouched;

    auto store = std::make_shared<IniPreferenceStore>(env.file);
    {
        SettingsProvider settings([store] { return store; });
        int announcements = 0;
        QObject::connect(&settings, &SettingsProvider::changed,
                         [&announcements] { ++announcements; });
        QEventLoop loop;
        bool done = false;
        loadThenQuit(settings, done, loop);
        if (!done)
            loop.exec();

        const int mode = int(settings.themeMode());
        check(mode >= 0 && mode <= 2);
        check(announcements <= 1);
        if (announcements == 0) {
            check(settings.themeMode() == SettingsProvider::ThemeMode::System);
            check(settings.sttUrl() == SettingsProvider::defaultSttUrl());
            check(settings.ttsUrl() == SettingsProvider::defaultTtsUrl());
            check(settings.language() == u"en"_s);
            check(settings.ttsVoice() == u"default"_s);
            check(settings.ttsSpeed() == 1.0);
            check(ApiService::sttBaseUrl == untouched && ApiService::ttsBaseUrl == untouched);
        } else {
            check(ApiService::sttBaseUrl == settings.sttUrl());
            check(ApiService::ttsBaseUrl == settings.ttsUrl());
            // The speed is what the file holds, or the default when it holds no number.
            check(sameNumber(settings.ttsSpeed(), store->readDouble(u"ttsSpeed"_s).value_or(1.0)));
            // The client parses an address before every request; any text must survive that.
            QUrl(settings.sttUrl() + u"/health"_s).isValid();
            QUrl(settings.ttsUrl() + u"/api/voices"_s).isValid();
        }
    }
    // Loading never writes, not even when the store goes away.
    QCoreApplication::processEvents();
    check(fileContent(env.file) == stored);
    return 0;
}
