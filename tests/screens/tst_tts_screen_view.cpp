/*
 * Exercises the text-to-speech screen through its window with key presses, clicks and drags, and
 * judges it by labels, visibility, recorded requests and the player's position. init() starts the
 * server before the window, waits until the settings have loaded and then redirects the service
 * address before opening the screen. Most effects of an input arrive through the event loop, so
 * they are awaited with the QTRY macros. Playback uses a real tone file that the server returns as
 * the synthesized speech.
 */
#include "app/orvalin_app.h"
#include "app_window.h"
#include "client_caught_up.h"
#include "local_http_server.h"
#include "providers/audio_provider.h"
#include "providers/settings_provider.h"
#include "scripted_preference_store.h"
#include "services/api_service.h"
#include "test_main.h"
#include "wav_files.h"

#include <QFile>
#include <QQuickItem>
#include <algorithm>

using namespace Qt::StringLiterals;

// The text-to-speech screen as a user sees it: the real frame, the real client against a local
// service, and real playback on the machine's default output.
class TestTtsScreenView : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalHttpServer> m_server;
    std::unique_ptr<AppWindow> m_window;
    // Kept by the test as well as the window, so that a case can read the log of writes.
    std::shared_ptr<ScriptedPreferenceStore> m_store;
    // The tone file's bytes, read once and served as the answer to synthesis requests.
    QByteArray m_tone;

    // Belongs to the window's app, so it must not be used after m_window is reset.
    AudioProvider *audio() { return m_window->app()->audio(); }

    // Key events go to the window, which passes them to the item with the focus; without
    // forceActiveFocus() the text would not reach the input. Characters pass through toLatin1(),
    // so text must stay within Latin-1.
    void type(const QString &text) {
        auto *area = m_window->item(u"ttsInput"_s)->property("textArea").value<QQuickItem *>();
        area->forceActiveFocus();
        for (const QChar character : text)
            QTest::keyClick(&m_window->view(), character.toLatin1());
    }
    void generate() { AppWindow::click(m_window->item(u"generateButton"_s)); }

private slots:
    void initTestCase() {
        // Long enough that a loaded machine cannot play it through between two looks.
        const QString path = writeToneWav(QDir::temp().filePath(u"orvalin-tone.wav"_s), 6000);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_tone = file.readAll();
    }
    void init() {
        m_server = std::make_unique<LocalHttpServer>();
        m_server->answer("/api/voices",
                         ScriptedResponse::json(200, R"({"voices":["nova","echo"]})"));
        m_server->answer("/api/synthesize", ScriptedResponse::text(200, m_tone, "audio/wav"));
        m_store = std::make_shared<ScriptedPreferenceStore>();
        m_window = std::make_unique<AppWindow>(m_store);
        // The settings load after the window is built. Setting the address before that could let
        // the loaded value replace it, and requests would leave the test server.
        QTRY_COMPARE(m_window->app()->settings()->ttsUrl(), SettingsProvider::defaultTtsUrl());
        ApiService::ttsBaseUrl = m_server->url();
        QVERIFY(m_window->openScreen(u"/tts"_s));
    }
    // The player is reached through the window, so it has to be stopped before the window goes.
    // The server goes last, as the client may use it until then.
    void cleanup() {
        if (audio()->isPlaying())
            QCoro::waitFor(audio()->stop());
        m_window.reset();
        m_server.reset();
    }

    void offersTheServicesVoices() {
        // The initial choice is not in the server's list, so the first voice takes its place once
        // the list arrives.
        QTRY_COMPARE(m_window->item(u"voiceDropdown"_s)->property("displayText").toString(),
                     u"nova"_s);
        QCOMPARE(m_window->item(u"voiceDropdown"_s)->property("count").toInt(), 2);
    }

    void emptyTextSendsNothing() {
        type(u"   "_s);
        generate();
        // That nothing was sent cannot be awaited directly. The requests are looked through once
        // this has succeeded, so that one under way is not missed.
        QVERIFY(clientCaughtUp(*m_server));
        QCOMPARE(m_window->text(u"generateButton"_s), u"Generate Speech"_s);
        for (const RecordedRequest &request : m_server->requests())
            QVERIFY(request.path() != "/api/synthesize");
    }

    void theButtonIsBusyUntilTheAnswerArrives() {
        // 600 ms keep the screen busy long enough to see the label and click again.
        m_server->answer("/api/synthesize",
                         ScriptedResponse::text(200, m_tone, "audio/wav").delayed(600));
        QVERIFY(!m_window->item(u"playbackCard"_s)->isVisible());
        type(u"Hello there"_s);
        generate();
        QTRY_COMPARE(m_window->text(u"generateButton"_s), u"Generating…"_s);
        QVERIFY(!m_window->item(u"generateButton"_s)->isEnabled());
        // A click on the disabled button must not start a second synthesis; the count at the end
        // shows whether it did.
        AppWindow::click(m_window->item(u"generateButton"_s));
        QTRY_COMPARE(m_window->text(u"generateButton"_s), u"Generate Speech"_s);
        QVERIFY(m_window->item(u"generateButton"_s)->isEnabled());
        QVERIFY(m_window->item(u"playbackCard"_s)->isVisible());
        int synthesisRequests = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const RecordedRequest &request : m_server->requests())
            synthesisRequests += request.path() == "/api/synthesize";
        QCOMPARE(synthesisRequests, 1);
    }

    void aFailureShowsTheServiceErrorWordForWord() {
        m_server->answer("/api/synthesize",
                         ScriptedResponse::text(503, "Model is loading", "text/plain"));
        type(u"Hello"_s);
        generate();
        QTRY_COMPARE(m_window->snackbarText(),
                     u"Synthesis failed: ApiException: TTS failed (503)\nModel is loading"_s);
        QCOMPARE(m_window->text(u"generateButton"_s), u"Generate Speech"_s);
        QVERIFY(!m_window->item(u"playbackCard"_s)->isVisible());
    }

    // Closed means the moment Back is pressed, not once the screen has slid out.
    void aFailureAnsweredAfterBackShowsNothing() {
        m_server->answer("/api/synthesize", ScriptedResponse::text(503, "late").delayed(100));
        type(u"Hello"_s);
        generate();
        // Back is pressed once the request has reached the server. Earlier, there might be no
        // failure under way to suppress.
        QTRY_VERIFY(std::ranges::any_of(m_server->requests(), [](const RecordedRequest &request) {
            return request.path() == "/api/synthesize";
        }));
        QVERIFY(m_window->back());
        QVERIFY(clientCaughtUp(*m_server));
        // The refusal has been answered by now, and the snackbar is still empty.
        QCOMPARE(m_window->snackbarText(), QString());
    }

    // The label after the slider keeps its width, so a steady drag asks for each stop once.
    void aSteadyDragStoresEachStopOnceInOrder() {
        QQuickItem *slider = m_window->item(u"speedSlider"_s);
        // The track starts after the padding, so positions along it are measured from there.
        const qreal padding = slider->property("leftPadding").toReal();
        const qreal track = slider->property("availableWidth").toReal();
        // At 1.0 the handle rests a third of the way along, so the press itself stores nothing new
        // and the first write is 1.25.
        AppWindow::drag(slider, padding + track / 3, slider->width());
        QTRY_COMPARE(m_window->text(u"speedLabel"_s), u"2.0x"_s);
        QList<double> stored;
        // The log keeps the order of the writes and holds other keys too. A repeated, skipped or
        // swapped stop would change the list.
        for (const auto &[key, value] : m_store->writeLog)
            if (key == u"ttsSpeed"_s)
                stored.append(value.toDouble());
        QCOMPARE(stored, (QList<double>{1.25, 1.5, 1.75, 2.0}));
    }

    void theSpeedSliderStoresTheStopItLandsOn() {
        QQuickItem *slider = m_window->item(u"speedSlider"_s);
        QCOMPARE(m_window->text(u"speedLabel"_s), u"1.0x"_s);
        // Two pixels inside the right edge, so that the click still hits the slider. mouseClick()
        // expects window coordinates, hence the mapping.
        const QPointF end = slider->mapToScene(QPointF(slider->width() - 2, slider->height() / 2));
        QTest::mouseClick(&m_window->view(), Qt::LeftButton, {}, end.toPoint());
        QTRY_COMPARE(m_window->text(u"speedLabel"_s), u"2.0x"_s);
        QCOMPARE(m_window->app()->settings()->ttsSpeed(), 2.0);
    }

    void typedTextSurvivesSettingChanges() {
        type(u"Keep me"_s);
        // A QPointer turns null when its object is destroyed, so a screen rebuilt by a setting
        // change would fail the comparison below.
        QPointer<QQuickItem> screen = m_window->currentScreen();
        SettingsProvider *settings = m_window->app()->settings();
        settings->setThemeMode(SettingsProvider::ThemeMode::Dark);
        settings->setTtsSpeed(1.5);
        QTRY_COMPARE(m_window->text(u"speedLabel"_s), u"1.5x"_s);
        QCOMPARE(m_window->currentScreen(), screen.data());
        QCOMPARE(m_window->item(u"ttsInput"_s)->property("text").toString(), u"Keep me"_s);
    }

    void playsPausesRestartsStopsAndSeeks() {
        type(u"Hello"_s);
        generate();
        QTRY_VERIFY(m_window->item(u"playbackCard"_s)->isVisible());

        AppWindow::click(m_window->item(u"playPauseButton"_s));
        QTRY_VERIFY(audio()->isPlaying());
        QTRY_VERIFY(m_window->item(u"seekBar"_s)->isVisible());
        QCOMPARE(m_window->text(u"durationLabel"_s), u"00:06"_s);
        // Positions are in microseconds: 300'000 is 0.3 s, enough to tell a restart from a resume
        // further down.
        QTRY_VERIFY(audio()->position() > 300'000);

        AppWindow::click(m_window->item(u"playPauseButton"_s));
        QTRY_VERIFY(!audio()->isPlaying());
        const qint64 pausedAt = audio()->position();
        // Pausing keeps the position, where stopping sets it back to zero.
        QVERIFY(pausedAt > 300'000);

        // Play after a pause starts the file again from its beginning.
        AppWindow::click(m_window->item(u"playPauseButton"_s));
        QTRY_VERIFY(audio()->isPlaying());
        // A resumed file would go on from pausedAt, so a smaller position proves the restart.
        QTRY_VERIFY(audio()->position() < pausedAt);

        AppWindow::click(m_window->item(u"stopButton"_s));
        QTRY_VERIFY(!audio()->isPlaying());
        QTRY_COMPARE(audio()->position(), qint64(0));
        // 6'000'000 µs divided by 100'000 is 60. The integer division accepts a duration up to a
        // tenth of a second above 6 s. The duration survives the stop, which the seek below relies
        // on.
        QCOMPARE(audio()->duration() / 100'000, qint64(60));
        QCOMPARE(m_window->text(u"positionLabel"_s), u"00:00"_s);

        // A click in the middle of the bar seeks to whole milliseconds half way.
        QQuickItem *bar = m_window->item(u"seekBar"_s);
        AppWindow::click(bar);
        // Half of 6 s is 3'000'000 µs; a second on either side allows for the handle's width and
        // rounding to pixels.
        QTRY_VERIFY(audio()->position() > 2'000'000 && audio()->position() < 4'000'000);
        QCOMPARE(audio()->position() % 1000, qint64(0));
    }
};

ORVALIN_TEST_MAIN(TestTtsScreenView)
#include "tst_tts_screen_view.moc"
