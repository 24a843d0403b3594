/*
 * Works the screens of a scripted app through Qt's accessibility interface and checks what each
 * action brings about. The main test is a table: a row names a screen, a step that prepares it, a
 * control with its expected role and name, an action, and an effect that must be false before the
 * action and come true after it. A second table walks the items that Tab can reach, and the
 * remaining tests cover slider values, a disabled button and alerts. The app is built anew for
 * each row, while the tables are filled before it exists, so the row functions capture the test
 * object and look up the app only when they run.
 */
#include "scripted_app.h"
#include "test_main.h"
#include "wav_files.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>

using namespace Qt::StringLiterals;

using Step = std::function<void()>;
using Effect = std::function<bool()>;
// Lets QTest keep these function types in a table column and lets QFETCH take them out again.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Effect)

namespace {
// Qt identifies actions by these texts, both in actionNames() and in doAction(), so a row can
// carry its action as a plain string.
const QString press = QAccessibleActionInterface::pressAction();
const QString toggle = QAccessibleActionInterface::toggleAction();
const QString setFocus = QAccessibleActionInterface::setFocusAction();
const QString increase = QAccessibleActionInterface::increaseAction();

// The interface belongs to Qt's accessibility cache, so callers must not delete it. It can be
// null, which the two table tests check before they use it.
QAccessibleInterface *accessibleOf(QQuickItem *item) {
    return QAccessible::queryAccessibleInterface(item);
}

// Every item that Tab can reach in the tree under `root`.
void collectFocusable(QQuickItem *root, QList<QQuickItem *> &found) {
    // An item that is not visible hides its children as well, so the whole branch can be left out.
    if (!root->isVisible())
        return;
    // Finding a focusable item does not end the walk, since its children may be reachable by Tab
    // too.
    if (root->activeFocusOnTab())
        found.append(root);
    for (QQuickItem *child : root->childItems())
        collectFocusable(child, found);
}
} // namespace

// Every control as a screen reader sees and uses it: through QAccessible, the interface the
// AT-SPI bridge calls, each has a name and a role, and its action does what a click does.
class TestAccessibility : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedApp> m_app;
    QTemporaryDir m_files;

    // Real audio: the voice morph screen reads what it is given.
    QString audioFile() { return writeToneWav(m_files.filePath(u"talk.wav"_s), 500); }
    // The answer has to be in place before the tap, because the dialog replies with it. The wait
    // asks for exactly one request, so this works once for each app: a second call would count 2
    // and time out.
    void chooseFile() {
        m_app->dialog->answer = audioFile();
        m_app->window->tap(u"uploadButton"_s);
        QVERIFY(QTest::qWaitFor([this] { return m_app->dialog->requests.size() == 1; }));
    }
    // Needs the speech to text screen to be open. Each wait is for the control that the next step
    // taps, and the copy button appearing is the sign that the transcript has arrived.
    void showTranscript() {
        chooseFile();
        QVERIFY(QTest::qWaitFor([this] { return m_app->window->isShown(u"transcribeButton"_s); }));
        m_app->window->tap(u"transcribeButton"_s);
        QVERIFY(QTest::qWaitFor([this] { return m_app->window->isShown(u"copyButton"_s); }));
    }
    // Needs the text to speech screen to be open. The seek bar is awaited only after the player
    // has reported a duration, so a caller finds all playback controls in place.
    void generateSpeech() {
        m_app->control(u"ttsInput"_s)->setProperty("text", u"Hello"_s);
        m_app->window->tap(u"generateButton"_s);
        QVERIFY(QTest::qWaitFor([this] { return m_app->window->isShown(u"playbackCard"_s); }));
        m_app->player->sendDuration(10'000'000);
        QVERIFY(QTest::qWaitFor([this] { return m_app->window->isShown(u"seekBar"_s); }));
    }
    void applyEffect() {
        chooseFile();
        // The file name shows that the screen has taken the file. Before that the apply button is
        // disabled and the tap would do nothing.
        QVERIFY(QTest::qWaitFor([this] { return m_app->window->isShown(u"inputFileName"_s); }));
        m_app->window->tap(u"applyButton"_s);
        QVERIFY(QTest::qWaitFor([this] { return m_app->window->isShown(u"resultCard"_s); }));
    }
    // Looks for a call anywhere in the record, whatever came before or after it. Arguments are
    // part of the text, as in "seek 5000000".
    bool playerWasAskedTo(const QString &call) const { return m_app->player->calls.contains(call); }
    bool isOn(const QString &route) const { return ScriptedApp::location() == route; }
    // The app starts on the home screen, so that route needs no step.
    void open(const QString &route) {
        if (route != u"/")
            QVERIFY(m_app->window->openScreen(route));
    }

private slots:
    // A new app for each row starts its records of requests, dialogs and opened links from
    // nothing, which is why the effects can compare them with fixed counts.
    void init() { m_app = std::make_unique<ScriptedApp>(); }
    // Destroys the old app before the next init(). Assigning alone would build the new one while
    // the old one was still alive.
    void cleanup() { m_app.reset(); }

    void everyControlActsAsItsClickWould_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<Step>("prepare");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("action");
        QTest::addColumn<Effect>("effect");

        // A row without preparation needs a function that does nothing, because the test calls
        // prepare() in every case and calling an empty std::function throws.
        const Step none = [] {
        };
        // Fixes the order and the types of the columns in one place. The role travels as an int
        // and is turned back into a role by the test.
        const auto row = [](const char *tag, const QString &route, const Step &prepare,
                            const QString &control, QAccessible::Role role, const QString &name,
                            const QString &action, const Effect &effect) {
            QTest::newRow(tag) << route << prepare << control << int(role) << name << action
                               << effect;
        };
        // The route is captured by value because the effect runs long after this call has
        // returned. The explicit Effect gives the column the exact type it was declared with.
        const auto opens = [this](const QString &route) {
            return Effect([this, route] { return isOn(route); });
        };
        const auto backHome = opens(u"/"_s);

        row("home settings", u"/"_s, none, u"settingsButton"_s, QAccessible::Button, u"Settings"_s,
            press, opens(u"/settings"_s));
        row("home refresh", u"/"_s, none, u"refreshButton"_s, QAccessible::Button, u"Refresh"_s,
            press, [this] { return m_app->requestsTo("/health") == 2; });
        row("home stt card", u"/"_s, none, u"sttCard"_s, QAccessible::Button, u"Speech to Text"_s,
            press, opens(u"/stt"_s));
        row("home tts card", u"/"_s, none, u"ttsCard"_s, QAccessible::Button, u"Text to Speech"_s,
            press, opens(u"/tts"_s));
        row("home voice morph card", u"/"_s, none, u"voiceMorphCard"_s, QAccessible::Button,
            u"Voice Morph"_s, press, opens(u"/voice-morph"_s));

        row("settings back", u"/settings"_s, none, u"backButton"_s, QAccessible::Button, u"Back"_s,
            press, backHome);
        row("settings dark", u"/settings"_s, none, u"themeDark"_s, QAccessible::RadioButton,
            u"Dark"_s, press,
            [this] { return m_app->settings()->themeMode() == SettingsProvider::ThemeMode::Dark; });
        // Uses the toggle action where the row above uses press: a radio button has to be selected
        // by either of them.
        row("settings light by toggle", u"/settings"_s, none, u"themeLight"_s,
            QAccessible::RadioButton, u"Light"_s, toggle, [this] {
                return m_app->settings()->themeMode() == SettingsProvider::ThemeMode::Light;
            });
        // A text field has nothing to press, so its row asks for keyboard focus and checks that
        // the field received it.
        row("settings stt url", u"/settings"_s, none, u"sttUrlField"_s, QAccessible::EditableText,
            u"STT Server URL"_s, setFocus,
            [this] { return m_app->control(u"sttUrlField"_s)->hasActiveFocus(); });
        // Pressing a dropdown opens its list without choosing anything, so the effect looks at
        // whether the control's popup has become visible.
        row("settings language", u"/settings"_s, none, u"languageDropdown"_s, QAccessible::ComboBox,
            u"Language"_s, press, [this] {
                return m_app->window->item(u"languageDropdown"_s)
                    ->property("popup")
                    .value<QObject *>()
                    ->property("visible")
                    .toBool();
            });
        row("settings tts url", u"/settings"_s, none, u"ttsUrlField"_s, QAccessible::EditableText,
            u"TTS Server URL"_s, setFocus,
            [this] { return m_app->control(u"ttsUrlField"_s)->hasActiveFocus(); });
        // One step is 0.25, which takes the default speed from 1.0 to 1.25. Both numbers are exact
        // in binary, so comparing with == works.
        row("settings speed", u"/settings"_s, none, u"defaultSpeedSlider"_s, QAccessible::Slider,
            u"Default Speed"_s, increase, [this] { return m_app->settings()->ttsSpeed() == 1.25; });
        row("settings website", u"/settings"_s, none, u"websiteRow"_s, QAccessible::Link,
            u"Website"_s, press, [this] { return m_app->urlOpener->opened.size() == 1; });
        // The effect also runs before the action, when no link has been opened yet. Testing the
        // size first keeps first() from being called on an empty list.
        row("settings privacy", u"/settings"_s, none, u"privacyRow"_s, QAccessible::Link,
            u"Privacy Policy"_s, press, [this] {
                return m_app->urlOpener->opened.size() == 1
                       && m_app->urlOpener->opened.first().path() == u"/en/privacy";
            });

        row("stt back", u"/stt"_s, none, u"backButton"_s, QAccessible::Button, u"Back"_s, press,
            backHome);
        row("stt record", u"/stt"_s, none, u"recordButton"_s, QAccessible::Button,
            u"Start Recording"_s, press,
            [this] { return m_app->recorder->calls.contains(u"hasPermission"_s); });
        // Only the dialog's answer is prepared, as the upload itself is what the row presses. With
        // chooseFile() the file name would already be shown and the effect would be true too
        // early.
        row(
            "stt upload", u"/stt"_s, [this] { m_app->dialog->answer = audioFile(); },
            u"uploadButton"_s, QAccessible::Button, u"Upload Audio File"_s, press,
            [this] { return m_app->window->text(u"selectedFileName"_s) == u"talk.wav"; });
        row(
            "stt transcribe", u"/stt"_s, [this] { chooseFile(); }, u"transcribeButton"_s,
            QAccessible::Button, u"Transcribe"_s, press,
            [this] { return m_app->requestsTo("/api/transcribe") == 1; });
        // The clipboard is not part of the app and is not reset between rows. Another row that
        // copied the same text would find its effect true before acting.
        row(
            "stt copy", u"/stt"_s, [this] { showTranscript(); }, u"copyButton"_s,
            QAccessible::Button, u"Copy"_s, press,
            [] { return QGuiApplication::clipboard()->text() == u"Hello there"; });
        // Ends at the request to the save dialog; no file needs to be written for the button to
        // have done its work.
        row(
            "stt export", u"/stt"_s, [this] { showTranscript(); }, u"exportButton"_s,
            QAccessible::Button, u"Export…"_s, press,
            [this] { return m_app->saveDialog->requests.size() == 1; });

        row("tts back", u"/tts"_s, none, u"backButton"_s, QAccessible::Button, u"Back"_s, press,
            backHome);
        row("tts text", u"/tts"_s, none, u"ttsInput"_s, QAccessible::EditableText, u"Enter Text"_s,
            setFocus, [this] { return m_app->control(u"ttsInput"_s)->hasActiveFocus(); });
        row("tts voice", u"/tts"_s, none, u"voiceDropdown"_s, QAccessible::ComboBox, u"Voice"_s,
            press, [this] {
                return m_app->window->item(u"voiceDropdown"_s)
                    ->property("popup")
                    .value<QObject *>()
                    ->property("visible")
                    .toBool();
            });
        // The slider on this screen changes the same stored speed as the one in the settings,
        // again from 1.0 to 1.25.
        row("tts speed", u"/tts"_s, none, u"speedSlider"_s, QAccessible::Slider, u"Speed"_s,
            increase, [this] { return m_app->settings()->ttsSpeed() == 1.25; });
        row(
            "tts generate", u"/tts"_s,
            [this] { m_app->control(u"ttsInput"_s)->setProperty("text", u"Hello"_s); },
            u"generateButton"_s, QAccessible::Button, u"Generate Speech"_s, press,
            [this] { return m_app->requestsTo("/api/synthesize") == 1; });
        // Generating speech must not start playback by itself, or the effect would already be true
        // before the press.
        row(
            "tts play", u"/tts"_s, [this] { generateSpeech(); }, u"playPauseButton"_s,
            QAccessible::Button, u"Play"_s, press, [this] { return playerWasAskedTo(u"play"_s); });
        row(
            "tts stop", u"/tts"_s, [this] { generateSpeech(); }, u"stopButton"_s,
            QAccessible::Button, u"Stop"_s, press, [this] { return playerWasAskedTo(u"stop"_s); });
        // One increase moves by half of the 10000000 that generateSpeech() reports as the
        // duration, hence the request to seek to 5000000.
        row(
            "tts seek", u"/tts"_s, [this] { generateSpeech(); }, u"seekBar"_s, QAccessible::Slider,
            u"Playback position"_s, increase,
            [this] { return playerWasAskedTo(u"seek 5000000"_s); });

        row("voice morph back", u"/voice-morph"_s, none, u"backButton"_s, QAccessible::Button,
            u"Back"_s, press, backHome);
        row("voice morph record", u"/voice-morph"_s, none, u"recordButton"_s, QAccessible::Button,
            u"Record"_s, press,
            [this] { return m_app->recorder->calls.contains(u"hasPermission"_s); });
        row(
            "voice morph upload", u"/voice-morph"_s,
            [this] { m_app->dialog->answer = audioFile(); }, u"uploadButton"_s, QAccessible::Button,
            u"Upload"_s, press,
            [this] { return m_app->window->text(u"inputFileName"_s) == u"talk.wav"; });
        // Echo must not be the effect selected at the start, since the row expects the press to
        // select it.
        row("voice morph effect", u"/voice-morph"_s, none, u"effect_echo"_s, QAccessible::Button,
            u"Echo"_s, press, [this] {
                return m_app->window->item(u"effect_echo"_s)->property("selected").toBool();
            });
        // Looks for the start of the work and not for its result: the button changes its own label
        // while the effect is being applied.
        row(
            "voice morph apply", u"/voice-morph"_s, [this] { chooseFile(); }, u"applyButton"_s,
            QAccessible::Button, u"Apply Effect"_s, press,
            [this] { return m_app->window->text(u"applyButton"_s) == u"Processing…"; });
        row(
            "voice morph play", u"/voice-morph"_s, [this] { applyEffect(); }, u"playPauseButton"_s,
            QAccessible::Button, u"Play"_s, press, [this] { return playerWasAskedTo(u"play"_s); });
        row(
            "voice morph stop", u"/voice-morph"_s, [this] { applyEffect(); }, u"stopButton"_s,
            QAccessible::Button, u"Stop"_s, press, [this] { return playerWasAskedTo(u"stop"_s); });
    }
    void everyControlActsAsItsClickWould() {
        QFETCH(QString, route);
        QFETCH(Step, prepare);
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(QString, action);
        QFETCH(Effect, effect);

        // The screen has to be open first, because the preparation taps controls that are on it.
        open(route);
        prepare();
        QQuickItem *item = m_app->control(control);
        QVERIFY(item->isVisible());
        QAccessibleInterface *accessible = accessibleOf(item);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Role(role));
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QAccessibleActionInterface *actions = accessible->actionInterface();
        QVERIFY(actions);
        // On failure the message lists the actions the control does offer, which usually shows at
        // once whether one is missing or named differently.
        QVERIFY2(actions->actionNames().contains(action),
                 qPrintable(actions->actionNames().join(u", ")));
        // If the effect were already true, the wait after the action would succeed even when the
        // action did nothing.
        QVERIFY(!effect());

        actions->doAction(action);
        QVERIFY(QTest::qWaitFor(effect));
    }

    // Nothing Tab reaches is left without a name and a role, whatever appears later on the
    // screen; a new control without them fails here.
    void everyFocusableItemIsNamed_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<Step>("prepare");
        // The lambda is wrapped in Step because QTest checks a value's type against its column and
        // a bare lambda has a type of its own. The later rows bring their screens to the state
        // with a result, so controls that appear late are examined too.
        QTest::newRow("home") << u"/"_s << Step([] {});
        QTest::newRow("settings") << u"/settings"_s << Step([] {});
        QTest::newRow("stt") << u"/stt"_s << Step([this] { showTranscript(); });
        QTest::newRow("tts") << u"/tts"_s << Step([this] { generateSpeech(); });
        QTest::newRow("voice morph") << u"/voice-morph"_s << Step([this] { applyEffect(); });
    }
    void everyFocusableItemIsNamed() {
        QFETCH(QString, route);
        QFETCH(Step, prepare);
        open(route);
        prepare();

        QList<QQuickItem *> focusable;
        collectFocusable(m_app->window->currentScreen(), focusable);
        // Guards against a walk that finds too little: with an empty list the loop below would
        // pass without checking anything.
        QVERIFY(focusable.size() >= 3);
        for (QQuickItem *item : focusable) {
            QAccessibleInterface *accessible = accessibleOf(item);
            QVERIFY2(accessible, qPrintable(item->objectName()));
            // The name is what is missing here, so the message gives the item's class instead.
            QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(),
                     item->metaObject()->className());
            // Client stands for a plain area and tells a listener nothing about what the item
            // does, so it counts as having no role.
            QVERIFY2(accessible->role() != QAccessible::NoRole
                         && accessible->role() != QAccessible::Client,
                     qPrintable(accessible->text(QAccessible::Name)));
        }
    }

    void theSpeedSliderTellsItsValue() {
        open(u"/tts"_s);
        QAccessibleInterface *slider = accessibleOf(m_app->control(u"speedSlider"_s));
        QAccessibleValueInterface *value = slider->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toDouble(), 1.0);
        QCOMPARE(value->minimumValue().toDouble(), 0.5);
        QCOMPARE(value->maximumValue().toDouble(), 2.0);
        // The description is what can be read out beside the bare number. It keeps one decimal for
        // a whole value, "1.0x", and shows two where they are needed, "0.75x".
        QCOMPARE(slider->text(QAccessible::Description), u"1.0x"_s);

        // One step down is 0.25, from 1.0 to 0.75, which stays inside the range of 0.5 to 2.0.
        slider->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
        QTRY_COMPARE(value->currentValue().toDouble(), 0.75);
        QCOMPARE(slider->text(QAccessible::Description), u"0.75x"_s);
    }

    void aDisabledButtonIgnoresItsPressAction() {
        open(u"/voice-morph"_s);
        // No file has been chosen on this screen yet, which is what keeps the button disabled.
        QQuickItem *apply = m_app->control(u"applyButton"_s);
        QVERIFY(!apply->isEnabled());
        // The signal is given as text because the control is known here only as a QQuickItem, a
        // type without a clicked signal.
        QSignalSpy clicked(apply, SIGNAL(clicked()));
        // An action is carried out as it is asked for: a click would have come by its return.
        accessibleOf(apply)->actionInterface()->doAction(press);
        QCOMPARE(clicked.size(), 0);
        // A second sign that nothing was started: a press that got through would have changed the
        // label to "Processing…".
        QCOMPARE(m_app->window->text(u"applyButton"_s), u"Apply Effect"_s);
    }

    // An alert that appears is what screen readers read out on Linux with Qt 6.4.
    void statusChangesAppearAsAlerts() {
        QQuickItem *announcement = m_app->window->item(u"statusAnnouncement"_s);
        QAccessibleInterface *alert = accessibleOf(announcement);
        QCOMPARE(alert->role(), QAccessible::AlertMessage);
        // The answers arrive after the click has returned, so the alert's text is waited for and
        // not compared at once.
        AppWindow::click(m_app->control(u"refreshButton"_s));
        QTRY_COMPARE(alert->text(QAccessible::Name), u"STT: Online  •  TTS: Online"_s);
        QVERIFY(announcement->isVisible());
        // The status text on the screen has to carry the same words as the alert.
        QCOMPARE(accessibleOf(m_app->window->item(u"statusText"_s))->text(QAccessible::Name),
                 u"STT: Online  •  TTS: Online"_s);

        // One scripted answer turns both servers offline, as both are asked at the same path. The
        // alert must be visible again for this second status, not just for the first.
        m_app->server.answer("/health", ScriptedResponse::text(503, "down"));
        AppWindow::click(m_app->control(u"refreshButton"_s));
        QTRY_COMPARE(alert->text(QAccessible::Name), u"STT: Offline  •  TTS: Offline"_s);
        QVERIFY(announcement->isVisible());
    }

    void transientMessagesAppearAsAlerts() {
        open(u"/stt"_s);
        // Refused before the click, so that pressing record leads to the message and not to a
        // recording.
        m_app->recorder->permission = false;
        AppWindow::click(m_app->control(u"recordButton"_s));
        QTRY_COMPARE(m_app->snackbarText(), u"Microphone permission denied"_s);
        // The alert is the bar around the text, reached as the direct parent of the text item.
        // Putting another item between the two would make this test look at the wrong one.
        QQuickItem *bar = m_app->window->item(u"snackbarText"_s)->parentItem();
        QTRY_VERIFY(bar->isVisible());
        QAccessibleInterface *alert = accessibleOf(bar);
        QCOMPARE(alert->role(), QAccessible::AlertMessage);
        QCOMPARE(alert->text(QAccessible::Name), u"Microphone permission denied"_s);
    }
};

ORVALIN_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
