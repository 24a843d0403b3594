#include "app/orvalin_app.h"
#include "app_window.h"
#include "enforced_permissions.h"
#include "host/plugins/preference_store_plugin.h"
#include "providers/settings_provider.h"
#include "random_bytes.h"
#include "services/api_service.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using ThemeMode = SettingsProvider::ThemeMode;

namespace {

// What identifies the file on disk: its bytes, and its inode and modification time, which a
// rewrite or a replacement would change even with the same bytes.
struct FileState {
    QByteArray bytes;
    ino_t inode = 0;
    timespec modified{};
    QStringList folder;

    static FileState of(const QString &path) {
        FileState state;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            state.bytes = file.readAll();
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
            state.inode = info.st_ino;
            state.modified = info.st_mtim;
        }
        state.folder =
            QFileInfo(path).dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        return state;
    }
    bool operator==(const FileState &other) const {
        return bytes == other.bytes && inode == other.inode
               && modified.tv_sec == other.modified.tv_sec
               && modified.tv_nsec == other.modified.tv_nsec && folder == other.folder;
    }
};

// Every message the application logs, passed on to Qt Test's own handler, which checks and
// prints them.
QStringList loggedWarnings;
QtMessageHandler testHandler = nullptr;
void keepWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtWarningMsg)
        loggedWarnings.append(message);
    testHandler(type, context, message);
}

} // namespace

// The preference file is damaged between two runs of the application. The next run starts with
// the defaults, says why in the log, and leaves the file exactly as it found it: whatever the
// user may still recover from it is not overwritten at start.
class TestDamagedPreferences : public QObject {
    Q_OBJECT

    QString m_file = IniPreferenceStore::defaultFilePath();

    std::unique_ptr<AppWindow> startRun() {
        return std::make_unique<AppWindow>(std::make_shared<IniPreferenceStore>(m_file));
    }

private slots:
    void initTestCase() { testHandler = qInstallMessageHandler(keepWarnings); }
    void cleanupTestCase() { qInstallMessageHandler(testHandler); }
    void init() {
        QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QDir(m_file).removeRecursively();
        QFile::remove(m_file);
        loggedWarnings.clear();
    }

    void aDamagedFileGivesDefaultsAndStaysUntouched_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("not INI") << u"replaced"_s << QByteArray("[General\nthemeMode=2\nttsUrl");
        QTest::newRow("random bytes") << u"replaced"_s << randomBytes(4096, 13);
        QTest::newRow("zeros, as a crash before the data reached the disk leaves")
            << u"replaced"_s << QByteArray(4096, '\0');
        QTest::newRow("a folder in its place") << u"folder"_s << QByteArray();
        QTest::newRow("unreadable") << u"unreadable"_s << QByteArray();
    }
    void aDamagedFileGivesDefaultsAndStaysUntouched() {
        QFETCH(QString, damage);
        QFETCH(QByteArray, contents);
        const QString firstRunUrl = u"http://127.0.0.1:9/first-run"_s;
        {
            auto run = startRun();
            SettingsProvider *settings = run->app()->settings();
            settings->setThemeMode(ThemeMode::Dark);
            settings->setTtsUrl(firstRunUrl);
            // Both changes on the disk (not only in the settings cache this process shares), as
            // they would be before the first run's process ended: none is left to land on the
            // damaged file.
            const auto onDisk = [this] {
                QFile file(m_file);
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            };
            QTRY_VERIFY(onDisk().contains("themeMode=2")
                        && onDisk().contains(firstRunUrl.toUtf8()));
        }

        // A new process starts with the client's built-in addresses.
        ApiService::sttBaseUrl = SettingsProvider::defaultSttUrl();
        ApiService::ttsBaseUrl = SettingsProvider::defaultTtsUrl();

        QVERIFY(QFile::remove(m_file));
        std::unique_ptr<EnforcedPermissions> enforced;
        if (damage == u"replaced") {
            QFile file(m_file);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        } else if (damage == u"folder") {
            QVERIFY(QDir().mkpath(m_file));
        } else {
            QFile file(m_file);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\nthemeMode=2\n");
            file.close();
            QVERIFY(QFile::setPermissions(m_file, {}));
        }
        // Read while the test may still read it.
        const FileState before = FileState::of(m_file);
        if (damage == u"unreadable")
            enforced = std::make_unique<EnforcedPermissions>();

        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(u"Loading the settings failed; using the defaults"_s));
        {
            auto run = startRun();
            QTRY_VERIFY(loggedWarnings.join(u'\n').contains(u"Loading the settings failed"_s));
            SettingsProvider *settings = run->app()->settings();
            QCOMPARE(settings->themeMode(), ThemeMode::System);
            QCOMPARE(settings->ttsUrl(), SettingsProvider::defaultTtsUrl());
            QCOMPARE(ApiService::ttsBaseUrl, SettingsProvider::defaultTtsUrl());
            QVERIFY(run->isShown(u"statusBanner"_s));
            // A wrong write of the defaults would follow the failed load within a few turns of
            // the event loop; nothing announces that none came, so the wait is the point.
            QTest::qWait(200);
        }
        enforced.reset();
        // Nothing written at start, nor at the end of the run.
        QVERIFY(FileState::of(m_file) == before);
    }
};

ORVALIN_TEST_MAIN(TestDamagedPreferences)
#include "tst_damaged_preferences.moc"
