/*
 * Drives the text-to-speech controller without a window: what it sends, how it reports busy states
 * and failures, and what becomes of work that outlives it. init() starts a local server, points
 * the static ApiService::ttsBaseUrl at it and loads settings from an empty INI file. A case then
 * scripts an answer, opens a screen, awaits its coroutine and compares the screen's state with the
 * requests the server recorded. Because the base address is shared by the whole process, it has to
 * be set anew for each server.
 */
#include "documents_folder.h"
#include "host/plugins/preference_store_plugin.h"
#include "local_http_server.h"
#include "providers/settings_provider.h"
#include "screens/speed_text.h"
#include "screens/tts_screen.h"
#include "services/api_service.h"
#include "test_main.h"

#include <QCoroTask>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {
// 44 bytes, enough to compare the written file with the answer byte for byte; nothing here plays
// them.
const QByteArray wavBytes = QByteArray("RIFF") + QByteArray(40, '\0');
} // namespace

// The text-to-speech screen's controller with the real client against a local service and the
// real settings store on a temporary INI file.
class TestTtsScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalHttpServer> m_server;
    // Shared, because the factory handed to SettingsProvider captures a copy of the pointer and
    // returns it.
    std::shared_ptr<IniPreferenceStore> m_store;
    // Screens get this as a raw pointer, so it must outlive them. They are locals of the cases and
    // are gone before cleanup() resets it.
    std::unique_ptr<SettingsProvider> m_settings;
    QString m_configFile;

    // Hands the settings over but does not ask for voices, so the choice stays at its initial
    // value unless a case calls loadVoices() or selectVoice().
    std::unique_ptr<TtsScreen> openScreen() {
        auto screen = std::make_unique<TtsScreen>();
        screen->setSettings(m_settings.get());
        return screen;
    }
    // Filters by path, so requests for voices do not disturb the counts.
    QList<RecordedRequest> synthesisRequests() const {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : m_server->requests())
            if (request.path() == "/api/synthesize")
                found.append(request);
        return found;
    }

private slots:
    void init() {
        m_server = std::make_unique<LocalHttpServer>();
        ApiService::ttsBaseUrl = m_server->url();
        m_server->answer("/api/synthesize", ScriptedResponse::text(200, wavBytes, "audio/wav"));
        m_configFile = QDir::temp().filePath(QStringLiteral("orvalin-tts-test.conf"));
        // A file left by an interrupted run would bring its stored speed into this case.
        QFile::remove(m_configFile);
        m_store = std::make_shared<IniPreferenceStore>(m_configFile);
        m_settings = std::make_unique<SettingsProvider>([store = m_store] { return store; });
        // The settings are read asynchronously; waiting here means that a case starts with loaded
        // values.
        QCoro::waitFor(m_settings->init());
        // Set again after loading, so that the local server's address holds whatever loading the
        // settings did to it.
        ApiService::ttsBaseUrl = m_server->url();
    }
    void cleanup() {
        m_settings.reset();
        m_server.reset();
        QFile::remove(m_configFile);
    }

    // Both rows are empty once trimmed; the second mixes spaces, tabs and both line break
    // characters.
    void emptyTextDoesNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("white space") << QStringLiteral("  \n\t \r\n ");
    }
    void emptyTextDoesNothing() {
        QFETCH(QString, text);
        auto screen = openScreen();
        QSignalSpy changed(screen.get(), &TtsScreen::changed);
        QCoro::waitFor(screen->synthesize(text));
        // No signal at all means that the screen did not even pass through the busy state for a
        // moment.
        QCOMPARE(changed.count(), 0);
        QVERIFY(!screen->isGenerating());
        QVERIFY(synthesisRequests().isEmpty());
    }

    void sendsTrimmedTextWithTheVoiceAndTheStoredSpeed() {
        m_settings->setTtsSpeed(1.5);
        auto screen = openScreen();
        // White space at the ends goes, while the line break between the words stays and is
        // escaped in the JSON.
        QCoro::waitFor(screen->synthesize(QStringLiteral("  Hello\nworld \n")));
        QCOMPARE(synthesisRequests().size(), 1);
        // Compared as bytes, so the order of the keys and the spelling of the number count too.
        // The voice is the initial one, as none was chosen.
        QCOMPARE(synthesisRequests().first().body,
                 QByteArray(R"({"text":"Hello\nworld","voice":"default","speed":1.5})"));
        QVERIFY(screen->audioPath().startsWith(documentsPath() + u"/tts_"));
        QFile file(screen->audioPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), wavBytes);
    }

    void isBusyWhileTheServiceWorks() {
        // Replaces the immediate answer from init(). The 300 ms leave time to look at the busy
        // state before the reply comes.
        m_server->answer("/api/synthesize",
                         ScriptedResponse::text(200, wavBytes, "audio/wav").delayed(300));
        auto screen = openScreen();
        // A QCoro task runs at once up to its first suspension, so the busy flag is already up
        // when the call returns. Keeping the task lets the case look at the screen before awaiting
        // the end.
        auto synthesis = screen->synthesize(QStringLiteral("Hi"));
        QVERIFY(screen->isGenerating());
        QVERIFY(screen->audioPath().isEmpty());
        QCoro::waitFor(std::move(synthesis));
        QVERIFY(!screen->isGenerating());
        QVERIFY(!screen->audioPath().isEmpty());
    }

    // The message is the status, a line break and the body as received. With an empty body the
    // line break still ends the message.
    void aFailureIsShownWithTheServiceError_data() {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<QString>("message");
        QTest::newRow("503 with a body")
            << ScriptedResponse::text(503, "Service down\nretry later", "text/plain")
            << QStringLiteral(
                   "Synthesis failed: ApiException: TTS failed (503)\nService down\nretry later");
        QTest::newRow("500 without a body")
            << ScriptedResponse::text(500, "")
            << QStringLiteral("Synthesis failed: ApiException: TTS failed (500)\n");
    }
    void aFailureIsShownWithTheServiceError() {
        QFETCH(ScriptedResponse, response);
        QFETCH(QString, message);
        m_server->answer("/api/synthesize", response);
        auto screen = openScreen();
        QSignalSpy messages(screen.get(), &TtsScreen::transientMessage);
        QCoro::waitFor(screen->synthesize(QStringLiteral("Hi")));
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), message);
        QVERIFY(screen->audioPath().isEmpty());
        QVERIFY(!screen->isGenerating());
    }

    // The choice before loading is "default". A list that contains it leaves it alone, and one
    // without it moves the choice to the first entry, here nova. A failure or an empty list keeps
    // "default" as the sole item, so the dropdown is not left empty.
    void voicesAdjustTheChoice_data() {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("without the choice")
            << ScriptedResponse::json(200, R"({"voices":["nova","echo"]})") << u"nova"_s
            << QStringList{u"nova"_s, u"echo"_s};
        QTest::newRow("with the choice")
            << ScriptedResponse::json(200, R"({"voices":["nova","default"]})") << u"default"_s
            << QStringList{u"nova"_s, u"default"_s};
        QTest::newRow("service failure")
            << ScriptedResponse::text(500, "down") << u"default"_s << QStringList{u"default"_s};
        QTest::newRow("no voices") << ScriptedResponse::json(200, R"({"voices":[]})")
                                   << u"default"_s << QStringList{u"default"_s};
    }
    void voicesAdjustTheChoice() {
        QFETCH(ScriptedResponse, response);
        QFETCH(QString, selected);
        QFETCH(QStringList, items);
        m_server->answer("/api/voices", response);
        auto screen = openScreen();
        QCoro::waitFor(screen->loadVoices());
        QCOMPARE(screen->selectedVoice(), selected);
        QCOMPARE(screen->voiceItems(), items);
    }

    void theChosenVoiceIsSent() {
        auto screen = openScreen();
        screen->selectVoice(QStringLiteral("echo"));
        // An empty name is ignored and does not clear the choice.
        screen->selectVoice(QString());
        QCOMPARE(screen->selectedVoice(), QStringLiteral("echo"));
        QCoro::waitFor(screen->synthesize(QStringLiteral("Hi")));
        // Parsed here, since this case is about the voice and not about the rest of the body.
        const auto body = QJsonDocument::fromJson(synthesisRequests().first().body).object();
        QCOMPARE(body.value(QStringLiteral("voice")).toString(), QStringLiteral("echo"));
    }

    // Both answers are 200 ms away when the screen is destroyed, so both coroutines resume without
    // it and must not touch it or signal through it.
    void aClosedScreenDropsItsOutcomes() {
        m_server->answer("/api/voices",
                         ScriptedResponse::json(200, R"({"voices":["nova"]})").delayed(200));
        m_server->answer("/api/synthesize", ScriptedResponse::text(503, "late").delayed(200));
        auto screen = openScreen();
        bool heardAnything = false;
        connect(screen.get(), &TtsScreen::changed, this, [&] { heardAnything = true; });
        connect(screen.get(), &TtsScreen::transientMessage, this, [&] { heardAnything = true; });
        auto voices = screen->loadVoices();
        auto synthesis = screen->synthesize(QStringLiteral("Hi"));
        // Starting the calls may already signal a change. Clearing the flag leaves what is heard
        // after this point.
        heardAnything = false;
        screen.reset();
        QCoro::waitFor(std::move(voices));
        // The tasks are awaited to their end; otherwise the check below would run before the late
        // answers had come.
        QCoro::waitFor(std::move(synthesis));
        QVERIFY(!heardAnything);
    }

    // Destroying the screen does not cancel the synthesis: the answer is still written to the
    // documents folder.
    void aClosedScreenLeavesTheWrittenFile() {
        m_server->answer("/api/synthesize",
                         ScriptedResponse::text(200, wavBytes, "audio/wav").delayed(200));
        // Other cases leave their files in this folder, so the case compares the count before and
        // after.
        const int before = QDir(documentsPath()).entryList({QStringLiteral("tts_*.wav")}).size();
        auto screen = openScreen();
        auto synthesis = screen->synthesize(QStringLiteral("Hi"));
        screen.reset();
        QCoro::waitFor(std::move(synthesis));
        QCOMPARE(QDir(documentsPath()).entryList({QStringLiteral("tts_*.wav")}).size(), before + 1);
    }

    void theSpeedIsTheStoredDefault() {
        auto screen = openScreen();
        QSignalSpy changed(screen.get(), &TtsScreen::changed);
        QCOMPARE(screen->speedText(), QStringLiteral("1.0x"));
        // The settings hold the new value at once, while the write to the store finishes later.
        screen->chooseSpeed(1.25);
        QCOMPARE(m_settings->ttsSpeed(), 1.25);
        QCOMPARE(screen->speedText(), QStringLiteral("1.25x"));
        // The screen re-renders once the store has written the value.
        QTRY_COMPARE(changed.count(), 1);

        // A second provider with its own store on the same file acts as the next start of the
        // program: 1.25 can come from the file alone.
        SettingsProvider nextRun(
            [file = m_configFile] { return std::make_shared<IniPreferenceStore>(file); });
        QCoro::waitFor(nextRun.init());
        QCOMPARE(nextRun.ttsSpeed(), 1.25);
    }

    // Whole speeds keep one decimal, others show as many digits as it takes to tell the double
    // apart. 0.1 + 0.2 is not exactly 0.3, hence its long label.
    void speedLabels_data() {
        QTest::addColumn<double>("speed");
        QTest::addColumn<QString>("label");
        const QList<std::pair<double, const char *>> rows{
            {0.5, "0.5x"},   {0.75, "0.75x"}, {1.0, "1.0x"},
            {1.25, "1.25x"}, {1.5, "1.5x"},   {1.75, "1.75x"},
            {2.0, "2.0x"},   {1.3, "1.3x"},   {0.1 + 0.2, "0.30000000000000004x"}};
        // The label serves as row name and as expected text.
        for (const auto &[speed, label] : rows)
            QTest::newRow(label) << speed << QString::fromLatin1(label);
    }
    void speedLabels() {
        QFETCH(double, speed);
        QFETCH(QString, label);
        QCOMPARE(speedText(speed), label);
    }

    // Minutes and seconds with the hours left out: 3725 s are 62 min 5 s, and 62 modulo 60 gives
    // 02:05. Fractions are cut, so 59.9 s stay at 00:59.
    void formatDuration_data() {
        QTest::addColumn<qint64>("microseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << u"00:00"_s;
        QTest::newRow("65 s") << qint64(65'000'000) << u"01:05"_s;
        QTest::newRow("59.9 s") << qint64(59'900'000) << u"00:59"_s;
        QTest::newRow("1 h 2 min 5 s") << qint64(3'725'000'000) << u"02:05"_s;
        QTest::newRow("1 h 0 min 7 s") << qint64(3'607'000'000) << u"00:07"_s;
    }
    void formatDuration() {
        QFETCH(qint64, microseconds);
        QFETCH(QString, text);
        QCOMPARE(TtsScreen::formatDuration(std::chrono::microseconds(microseconds)), text);
    }
};

ORVALIN_TEST_MAIN(TestTtsScreen)
#include "tst_tts_screen.moc"
