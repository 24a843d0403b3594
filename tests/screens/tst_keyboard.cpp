/*
 * Drives the application with key events and checks where the focus goes, whether the focus ring
 * is drawn and what each key sets off. A fresh ScriptedApp serves each data row and stands in for
 * the dialog, recorder, player, URL opener and server, whose records show the effect of a key.
 * Most tests open a route, give a control focus as Tab would, send keys and then wait for the
 * result. The reason given with the focus matters throughout: focus from the keyboard shows the
 * ring, focus from the pointer does not.
 */
#include "client_caught_up.h"
#include "scripted_app.h"
#include "test_main.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>

using namespace Qt::StringLiterals;

using Effect = std::function<bool()>;
// Lets a data row carry its own check as a function, stored in a QTest column like any other
// value.
Q_DECLARE_METATYPE(Effect)

namespace {
// What a screen reader would call the item: the name a user hears when Tab lands on it.
QString nameOf(QQuickItem *item) {
    // Nothing focused and an item without an accessible interface both give "<nothing>", so a
    // wrong Tab stop shows up as a readable entry in the compared list instead of a crash.
    QAccessibleInterface *accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return accessible ? accessible->text(QAccessible::Name) : u"<nothing>"_s;
}

// Searches depth first through the visual children, since the ring may lie at any depth inside a
// control, or be the item passed in. Returns null when there is none; ringShown turns that into a
// fatal error.
QQuickItem *focusRingOf(QQuickItem *control) {
    if (control->objectName() == u"focusRing")
        return control;
    for (QQuickItem *child : control->childItems())
        if (QQuickItem *ring = focusRingOf(child))
            return ring;
    return nullptr;
}
} // namespace

// The application driven from the keyboard alone, screen by screen.
class TestKeyboard : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedApp> m_app;
    QTemporaryDir m_files;

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&m_app->view(), key, modifiers);
    }
    // Sends one click for each character up to the terminating zero. The characters go to whatever
    // has the focus, so call tabTo first.
    void type(const char *text) {
        for (const char *character = text; *character; ++character)
            QTest::keyClick(&m_app->view(), *character);
    }
    // A failed QVERIFY in here marks the test as failed but returns only from this helper, so the
    // caller still runs its next lines.
    void open(const QString &route) {
        if (route != u"/")
            QVERIFY(m_app->window->openScreen(route));
    }
    // Focus as Tab would give it, so that the control shows it.
    void tabTo(const QString &control) {
        m_app->control(control)->forceActiveFocus(Qt::TabFocusReason);
    }
    // A key event as a window gets it from the system, repeat or not.
    void send(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
        // QTest::keyClick always sends a press with its release; building the event by hand allows
        // a press without a release and sets the repeat mark. Delivery is finished when sendEvent
        // returns.
        QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
        QCoreApplication::sendEvent(&m_app->view(), &event);
    }
    // What a key left down sends, as X does: the same press again, or a release and a press at
    // the same instant, marked as a repeat or (as Qt does when the press is not yet queued at
    // the release) not.
    void holdDown(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // One unmarked press is followed by five rounds of three presses and two releases: 16
        // presses and 10 releases in all. The last event is a press, so the key is still down on
        // return, and the caller decides whether a final release follows. No event loop runs
        // between the events, so each release is followed by its press before anything queued can
        // act.
        send(QEvent::KeyPress, key, modifiers, false);
        for (int repeat = 0; repeat < 5; ++repeat) {
            send(QEvent::KeyPress, key, modifiers, true);
            for (const bool marked : {true, false}) {
                send(QEvent::KeyRelease, key, modifiers, marked);
                send(QEvent::KeyPress, key, modifiers, marked);
            }
        }
    }
    bool ringShown(const QString &control) {
        // A control without a ring must not count as one whose ring is hidden, or every check that
        // no ring is shown would pass for it. The run is ended instead.
        QQuickItem *ring = focusRingOf(m_app->control(control));
        if (!ring)
            qFatal("%s has no focus ring", qPrintable(control));
        return ring->isVisible();
    }
    // The file is empty, which is enough here because the transcript comes from the test's server
    // and not from any sound.
    QString audioFile() {
        const QString path = m_files.filePath(u"talk.wav"_s);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("Cannot write %s", qPrintable(path));
        return path;
    }
    // The item must lie completely inside the window: one cut off at an edge is not in view. Items
    // covered by something else still count, which is why the scrolling test also checks the title
    // bar.
    bool inView(QQuickItem *item) {
        const QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const QRectF window(0, 0, m_app->view().width(), m_app->view().height());
        return window.contains(shown);
    }

private slots:
    void init() { m_app = std::make_unique<ScriptedApp>(); }
    void cleanup() { m_app.reset(); }

    void tabFollowsTheReadingOrder_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("home") << u"/"_s << QStringList{u"History"_s,        u"Settings"_s,
                                                       u"Refresh"_s,        u"Speech to Text"_s,
                                                       u"Text to Speech"_s, u"Voice Morph"_s};
        QTest::newRow("settings") << u"/settings"_s
                                  << QStringList{u"Back"_s,           u"System"_s,
                                                 u"Light"_s,          u"Dark"_s,
                                                 u"STT Server URL"_s, u"Language"_s,
                                                 u"TTS Server URL"_s, u"Default Speed"_s,
                                                 u"Keep history"_s,   u"Clear history…"_s,
                                                 u"Website"_s,        u"Privacy Policy"_s};
        // There is no Transcribe entry, because that button appears only after a file has been
        // chosen.
        QTest::newRow("stt") << u"/stt"_s
                             << QStringList{u"Back"_s, u"Start Recording"_s,
                                            u"Upload Audio File"_s};
        QTest::newRow("tts") << u"/tts"_s
                             << QStringList{u"Back"_s, u"Enter Text"_s, u"Voice"_s, u"Speed"_s,
                                            u"Generate Speech"_s};
        QTest::newRow("voice morph")
            << u"/voice-morph"_s
            << QStringList{u"Back"_s, u"Record"_s, u"Upload"_s,   u"Monitor"_s, u"Robot"_s,
                           u"Echo"_s, u"Deep"_s,   u"Chipmunk"_s, u"Reverb"_s,  u"Whisper"_s};
    }
    void tabFollowsTheReadingOrder() {
        QFETCH(QString, route);
        QFETCH(QStringList, order);
        open(route);

        QStringList visited;
        // Runs once more than there are names. On the home screen that is 7 presses for 6
        // controls, and the seventh has to land on History again. The Shift+Tab afterwards steps
        // from there back to Voice Morph, so the circle closes in both directions.
        for (qsizetype i = 0; i <= order.size(); ++i) {
            key(Qt::Key_Tab);
            visited.append(nameOf(m_app->focused()));
        }
        // Around once, and then on to the first again.
        QCOMPARE(visited, order + QStringList{order.first()});
        key(Qt::Key_Backtab);
        QCOMPARE(nameOf(m_app->focused()), order.last());
    }

    // One row for each kind of control, as each kind draws its own ring.
    void onlyKeyboardFocusShowsTheRing_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("control");
        QTest::newRow("icon button") << u"/"_s << u"refreshButton"_s;
        QTest::newRow("feature card") << u"/"_s << u"sttCard"_s;
        QTest::newRow("back arrow") << u"/settings"_s << u"backButton"_s;
        QTest::newRow("radio option") << u"/settings"_s << u"themeLight"_s;
        QTest::newRow("slider") << u"/settings"_s << u"defaultSpeedSlider"_s;
        QTest::newRow("filled button") << u"/stt"_s << u"recordButton"_s;
        QTest::newRow("outlined button") << u"/stt"_s << u"uploadButton"_s;
        QTest::newRow("effect card") << u"/voice-morph"_s << u"effect_deep"_s;
    }
    void onlyKeyboardFocusShowsTheRing() {
        QFETCH(QString, route);
        QFETCH(QString, control);
        open(route);
        QQuickItem *item = m_app->control(control);
        QVERIFY(!ringShown(control));

        // The focus is real but came from the pointer, so the control must tell the two apart by
        // the reason and not by having the focus.
        item->forceActiveFocus(Qt::MouseFocusReason);
        QVERIFY(item->hasActiveFocus());
        QVERIFY(!ringShown(control));

        // Leaves and returns with real key presses instead of tabTo, so the focus reason is the
        // one the application itself gives.
        key(Qt::Key_Tab);
        key(Qt::Key_Backtab);
        QCOMPARE(m_app->focused(), item);
        QVERIFY(ringShown(control));

        key(Qt::Key_Tab);
        QVERIFY(!ringShown(control));
    }

    // A link row is not a button: a click runs it without taking the focus.
    void aClickedLinkShowsNoRing() {
        open(u"/settings"_s);
        m_app->window->tap(u"websiteRow"_s);
        // The opened address proves that the click was handled; only then does the missing focus
        // mean anything.
        QTRY_COMPARE(m_app->urlOpener->opened.size(), 1);
        QVERIFY(!m_app->control(u"websiteRow"_s)->hasActiveFocus());
        QVERIFY(!ringShown(u"websiteRow"_s));

        tabTo(u"websiteRow"_s);
        QVERIFY(ringShown(u"websiteRow"_s));
        key(Qt::Key_Tab);
        QVERIFY(!ringShown(u"websiteRow"_s));
    }

    // Each way of opening a screen and of leaving it; the focus comes back to where it was.
    void keysOpenScreensAndGoBack_data() {
        QTest::addColumn<QString>("control");
        // Keys travel as int in these tables and are cast back to Qt::Key where they are used. The
        // way back is a QKeySequence, as it may include a modifier.
        QTest::addColumn<int>("openKey");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QKeySequence>("backKeys");
        QTest::newRow("Return, Escape")
            << u"sttCard"_s << int(Qt::Key_Return) << u"/stt"_s << QKeySequence(Qt::Key_Escape);
        QTest::newRow("keypad Enter, Alt+Left") << u"ttsCard"_s << int(Qt::Key_Enter) << u"/tts"_s
                                                << QKeySequence(Qt::AltModifier | Qt::Key_Left);
        QTest::newRow("Space, Escape") << u"voiceMorphCard"_s << int(Qt::Key_Space)
                                       << u"/voice-morph"_s << QKeySequence(Qt::Key_Escape);
        QTest::newRow("settings, Space, Alt+Left")
            << u"settingsButton"_s << int(Qt::Key_Space) << u"/settings"_s
            << QKeySequence(Qt::AltModifier | Qt::Key_Left);
    }
    void keysOpenScreensAndGoBack() {
        QFETCH(QString, control);
        QFETCH(int, openKey);
        QFETCH(QString, route);
        QFETCH(QKeySequence, backKeys);

        tabTo(control);
        key(Qt::Key(openKey));
        QTRY_COMPARE(ScriptedApp::location(), route);
        // The location can change while the screens are still in transition, so the test waits for
        // the stack to come to rest before it sends the keys that go back.
        QTRY_VERIFY(!m_app->window->item(u"screenStack"_s)->property("busy").toBool());

        QTest::keySequence(&m_app->view(), backKeys);
        QTRY_COMPARE(ScriptedApp::location(), u"/"_s);
        QTRY_COMPARE(m_app->focused(), m_app->control(control));
        QVERIFY(ringShown(control));
    }

    // The counterpart of the keyboard round trip above: the way the focus was first given decides
    // whether the ring is there when it returns.
    void aClickedCardGetsTheFocusBackWithoutTheRing() {
        AppWindow::click(m_app->control(u"sttCard"_s));
        QTRY_COMPARE(ScriptedApp::location(), u"/stt"_s);
        QVERIFY(m_app->window->back());
        QTRY_COMPARE(m_app->focused(), m_app->control(u"sttCard"_s));
        QVERIFY(!ringShown(u"sttCard"_s));
    }

    // QTest calls this function before init has built the application for the first row, and each
    // row gets a new one. The checks therefore capture this and look up m_app only when they are
    // called; capturing the application itself would leave them with a null or dead pointer.
    void keysActivateControls_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<Effect>("effect");
        QTest::newRow("icon button, Return")
            << u"/"_s << u"refreshButton"_s << int(Qt::Key_Return)
            << Effect([this] { return m_app->requestsTo("/health") == 2; });
        // Starting a recording asks for permission, so that call in the recorder's log shows that
        // the key reached it.
        QTest::newRow("filled button, Return")
            << u"/stt"_s << u"recordButton"_s << int(Qt::Key_Return)
            << Effect([this] { return m_app->recorder->calls.contains(u"hasPermission"_s); });
        QTest::newRow("outlined button, keypad Enter")
            << u"/voice-morph"_s << u"uploadButton"_s << int(Qt::Key_Enter)
            << Effect([this] { return m_app->dialog->requests.size() == 1; });
        QTest::newRow("effect card, Return")
            << u"/voice-morph"_s << u"effect_reverb"_s << int(Qt::Key_Return) << Effect([this] {
                   return m_app->window->item(u"effect_reverb"_s)->property("selected").toBool();
               });
        QTest::newRow("effect card, Space")
            << u"/voice-morph"_s << u"effect_whisper"_s << int(Qt::Key_Space) << Effect([this] {
                   return m_app->window->item(u"effect_whisper"_s)->property("selected").toBool();
               });
        QTest::newRow("radio option, Return")
            << u"/settings"_s << u"themeDark"_s << int(Qt::Key_Return) << Effect([this] {
                   return m_app->settings()->themeMode() == SettingsProvider::ThemeMode::Dark;
               });
        QTest::newRow("radio option, Space")
            << u"/settings"_s << u"themeLight"_s << int(Qt::Key_Space) << Effect([this] {
                   return m_app->settings()->themeMode() == SettingsProvider::ThemeMode::Light;
               });
        QTest::newRow("about link, Return")
            << u"/settings"_s << u"privacyRow"_s << int(Qt::Key_Return)
            << Effect([this] { return m_app->urlOpener->opened.size() == 1; });
        QTest::newRow("about link, Space")
            << u"/settings"_s << u"websiteRow"_s << int(Qt::Key_Space)
            << Effect([this] { return m_app->urlOpener->opened.size() == 1; });
        QTest::newRow("drop-down, Return")
            << u"/settings"_s << u"languageDropdown"_s << int(Qt::Key_Return) << Effect([this] {
                   return m_app->window->item(u"languageDropdown"_s)
                       ->property("popup")
                       .value<QObject *>()
                       ->property("visible")
                       .toBool();
               });
    }
    void keysActivateControls() {
        QFETCH(QString, route);
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(Effect, effect);
        open(route);
        // Set for every row, though only the upload button asks the dialog for a file.
        m_app->dialog->answer = audioFile();
        tabTo(control);
        // The effect must be absent beforehand, or the test would pass without the key doing
        // anything. The theme rows rely on this: the theme at the start is neither Dark nor Light.
        QVERIFY(!effect());

        // The fetched column is also called key and hides the method, hence the explicit this.
        this->key(Qt::Key(key));
        QTRY_VERIFY(effect());
        // A key that activates a control must not also lead away from its screen.
        QCOMPARE(ScriptedApp::location(), route);
    }

    // However long a key stays down, and whatever the system says of its repeats, the control
    // acts once: when the key comes up.
    void aKeyHeldDownActsOnceWhenItComesUp_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("control");
        // Holds the text made by the SIGNAL macro, which puts a digit in front of the signature.
        // QSignalSpy expects that form.
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("icon button, Return")
            << u"/"_s << u"refreshButton"_s << QByteArray(SIGNAL(clicked())) << int(Qt::Key_Return)
            << Qt::KeyboardModifiers();
        QTest::newRow("feature card, Return")
            << u"/"_s << u"sttCard"_s << QByteArray(SIGNAL(clicked())) << int(Qt::Key_Return)
            << Qt::KeyboardModifiers();
        QTest::newRow("filled button, keypad Enter")
            << u"/stt"_s << u"recordButton"_s << QByteArray(SIGNAL(clicked())) << int(Qt::Key_Enter)
            << Qt::KeyboardModifiers();
        QTest::newRow("outlined button, Return")
            << u"/voice-morph"_s << u"uploadButton"_s << QByteArray(SIGNAL(clicked()))
            << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("effect card, Return")
            << u"/voice-morph"_s << u"effect_echo"_s << QByteArray(SIGNAL(clicked()))
            << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("radio option, Return")
            << u"/settings"_s << u"themeDark"_s << QByteArray(SIGNAL(clicked()))
            << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("button, Space")
            << u"/stt"_s << u"recordButton"_s << QByteArray(SIGNAL(clicked())) << int(Qt::Key_Space)
            << Qt::KeyboardModifiers();
        QTest::newRow("about link, Space")
            << u"/settings"_s << u"websiteRow"_s << QByteArray(SIGNAL(clicked()))
            << int(Qt::Key_Space) << Qt::KeyboardModifiers();
        QTest::newRow("text, Control+Return")
            << u"/tts"_s << u"ttsInput"_s << QByteArray(SIGNAL(submitted())) << int(Qt::Key_Return)
            << Qt::KeyboardModifiers(Qt::ControlModifier);
    }
    void aKeyHeldDownActsOnceWhenItComesUp() {
        QFETCH(QString, route);
        QFETCH(QString, control);
        QFETCH(QByteArray, signal);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        open(route);
        m_app->dialog->answer = audioFile();
        // Gives the field something to submit.
        if (route == u"/tts")
            m_app->control(control)->setProperty("text", u"Hello"_s);
        tabTo(control);
        // The signal's owner: the control, or for a text field the field around it.
        QObject *owner = m_app->control(control);
        // Looking up a signal by name needs the plain signature, so the digit that SIGNAL put in
        // front is skipped. The focusable part of the text field has no submitted signal, so the
        // outer item is watched instead.
        if (owner->metaObject()->indexOfSignal(signal.constData() + 1) < 0)
            owner = m_app->window->item(control);
        QSignalSpy acted(owner, signal.constData());

        holdDown(Qt::Key(key), modifiers);
        // Delivered as it came, each release followed by its press: nothing acted or waits to.
        QCOMPARE(acted.size(), 0);
        // The one release that no press follows. The count goes from 0 to 1 here, after 10 earlier
        // releases that set off nothing.
        send(QEvent::KeyRelease, Qt::Key(key), modifiers, false);
        QTRY_COMPARE(acted.size(), 1);
    }

    // A key whose release never came (sent by an automation tool to a dialog that closed on
    // its press) goes on repeating into the window: a click on Transcribe sends one request,
    // now and each time the button is enabled again.
    void aKeyLeftDownDoesNotRepeatAClick() {
        open(u"/stt"_s);
        m_app->dialog->answer = audioFile();
        m_app->window->tap(u"uploadButton"_s);
        QTRY_VERIFY(m_app->window->isShown(u"transcribeButton"_s));
        QQuickItem *transcribe = m_app->control(u"transcribeButton"_s);
        QSignalSpy clicked(transcribe, SIGNAL(clicked()));

        AppWindow::click(transcribe);
        QCOMPARE(clicked.size(), 1);
        // The transcription ends and the button can be pressed again, with the focus.
        QTRY_VERIFY(m_app->window->isShown(u"resultCard"_s));
        QTRY_VERIFY(transcribe->isEnabled());
        // The button is disabled while the transcription runs; once it is enabled it gets the
        // focus again, so that the repeated keys really reach it.
        transcribe->forceActiveFocus(Qt::MouseFocusReason);
        // No final release follows, as in the case described above. The only click counted is the
        // one made with the pointer, and the server still has a single request.
        holdDown(Qt::Key_Return);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(m_app->requestsTo("/api/transcribe"), 1);
    }

    // The transcript is reached with Tab after its Copy and Export buttons, shows the ring, and can
    // be selected and copied from the keyboard alone.
    void tabReachesTheTranscript() {
        open(u"/stt"_s);
        m_app->dialog->answer = audioFile();
        m_app->window->tap(u"uploadButton"_s);
        QTRY_VERIFY(m_app->window->isShown(u"transcribeButton"_s));
        m_app->window->tap(u"transcribeButton"_s);
        QTRY_VERIFY(m_app->window->isShown(u"resultCard"_s));

        tabTo(u"copyButton"_s);
        key(Qt::Key_Tab);
        QCOMPARE(m_app->focused(), m_app->control(u"exportButton"_s));
        key(Qt::Key_Tab);
        QCOMPARE(m_app->focused(), m_app->control(u"transcriptText"_s));
        QCOMPARE(nameOf(m_app->focused()), u"Hello there"_s);
        QVERIFY(ringShown(u"transcriptText"_s));
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Hello there"_s);
        // The text is unchanged, so the two shortcuts selected and copied without editing the
        // transcript.
        QCOMPARE(m_app->control(u"transcriptText"_s)->property("text").toString(),
                 u"Hello there"_s);

        key(Qt::Key_Backtab);
        QCOMPARE(m_app->focused(), m_app->control(u"exportButton"_s));
        QVERIFY(!ringShown(u"transcriptText"_s));
        // Two presses from Export: the first enters the transcript, the second must leave it, so
        // the text does not trap the Tab key.
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        QVERIFY(m_app->focused() != m_app->control(u"transcriptText"_s));
        // A click puts the cursor in the text without the ring.
        AppWindow::click(m_app->control(u"transcriptText"_s));
        QCOMPARE(m_app->focused(), m_app->control(u"transcriptText"_s));
        QVERIFY(!ringShown(u"transcriptText"_s));
    }

    // Another window takes the focus and gives it back: the control that had the keyboard's
    // focus has it again, with its ring.
    void theRingComesBackWithTheWindow_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("control");
        QTest::newRow("feature card") << u"/"_s << u"sttCard"_s;
        QTest::newRow("icon button") << u"/"_s << u"refreshButton"_s;
        QTest::newRow("radio option") << u"/settings"_s << u"themeDark"_s;
        QTest::newRow("slider") << u"/settings"_s << u"defaultSpeedSlider"_s;
        QTest::newRow("outlined button") << u"/stt"_s << u"uploadButton"_s;
        QTest::newRow("effect card") << u"/voice-morph"_s << u"effect_deep"_s;
    }
    void theRingComesBackWithTheWindow() {
        QFETCH(QString, route);
        QFETCH(QString, control);
        open(route);
        // The window has to be active first, or there would be no activation to lose and regain.
        m_app->view().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&m_app->view()));
        tabTo(control);
        QVERIFY(ringShown(control));

        QWindow other;
        other.resize(100, 100);
        other.show();
        other.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // Waits until the application has noticed the loss; asking for activation sooner could
        // leave the focus unchanged, with nothing to restore.
        QTRY_VERIFY(!m_app->view().isActive());

        m_app->view().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&m_app->view()));
        QTRY_COMPARE(m_app->focused(), m_app->control(control));
        QVERIFY(ringShown(control));

        // Focus the pointer gave stays without the ring.
        m_app->control(control)->setFocus(false);
        QVERIFY(!m_app->control(control)->hasActiveFocus());
        m_app->control(control)->forceActiveFocus(Qt::MouseFocusReason);
        QVERIFY(!ringShown(control));
        other.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        m_app->view().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&m_app->view()));
        QTRY_COMPARE(m_app->focused(), m_app->control(control));
        QVERIFY(!ringShown(control));
    }

    // Two presses of Escape do two different things: the first closes only the list and leaves the
    // location alone, the second leaves the screen.
    void escapeClosesAnOpenDropDownFirst() {
        open(u"/settings"_s);
        QObject *popup =
            m_app->window->item(u"languageDropdown"_s)->property("popup").value<QObject *>();
        tabTo(u"languageDropdown"_s);
        key(Qt::Key_Space);
        QTRY_VERIFY(popup->property("visible").toBool());

        key(Qt::Key_Escape);
        QTRY_VERIFY(!popup->property("visible").toBool());
        QCOMPARE(ScriptedApp::location(), u"/settings"_s);

        key(Qt::Key_Escape);
        QTRY_COMPARE(ScriptedApp::location(), u"/"_s);
    }

    // In a text area Tab could insert a character. The text must stay "ab" after leaving in either
    // direction, and Shift+Tab twice from Voice goes through the field to Back.
    void tabLeavesTheTextField() {
        open(u"/tts"_s);
        tabTo(u"ttsInput"_s);
        type("ab");
        key(Qt::Key_Tab);
        QCOMPARE(nameOf(m_app->focused()), u"Voice"_s);
        QCOMPARE(m_app->control(u"ttsInput"_s)->property("text").toString(), u"ab"_s);

        key(Qt::Key_Backtab);
        QCOMPARE(m_app->focused(), m_app->control(u"ttsInput"_s));
        key(Qt::Key_Backtab);
        QCOMPARE(nameOf(m_app->focused()), u"Back"_s);
        QCOMPARE(m_app->control(u"ttsInput"_s)->property("text").toString(), u"ab"_s);
    }

    void controlEnterGeneratesSpeech() {
        open(u"/tts"_s);
        tabTo(u"ttsInput"_s);
        type("Hello");
        key(Qt::Key_Return);
        QCOMPARE(m_app->control(u"ttsInput"_s)->property("text").toString(), u"Hello\n"_s);
        // A count of zero is only meaningful once a request sent by mistake would have arrived, so
        // the client is given time to catch up first.
        QVERIFY(clientCaughtUp(m_app->server));
        QCOMPARE(m_app->requestsTo("/api/synthesize"), 0);

        key(Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(m_app->requestsTo("/api/synthesize"), 1);
        // The field holds "Hello" and a line break, but the request carries only "Hello": the text
        // is trimmed for sending, and the field keeps what was typed.
        QVERIFY(m_app->server.requests().last().body.contains(R"("text":"Hello")"));
        QCOMPARE(m_app->control(u"ttsInput"_s)->property("text").toString(), u"Hello\n"_s);
        QTRY_VERIFY(m_app->window->isShown(u"playbackCard"_s));
    }

    // Both sliders change the same stored setting, so one body checks either of them through the
    // settings provider.
    void arrowsMoveTheSpeedSliders_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("control");
        QTest::newRow("settings") << u"/settings"_s << u"defaultSpeedSlider"_s;
        QTest::newRow("tts") << u"/tts"_s << u"speedSlider"_s;
    }
    void arrowsMoveTheSpeedSliders() {
        QFETCH(QString, route);
        QFETCH(QString, control);
        open(route);
        tabTo(control);
        key(Qt::Key_Right);
        // Each press moves one step of 0.25, so the speed runs 1.0, 1.25, 1.5, 1.25 and 1.0 again.
        // Waiting after each press makes sure that the step has been stored before the next key.
        QTRY_COMPARE(m_app->settings()->ttsSpeed(), 1.25);
        key(Qt::Key_Right);
        QTRY_COMPARE(m_app->settings()->ttsSpeed(), 1.5);
        key(Qt::Key_Left);
        QTRY_COMPARE(m_app->settings()->ttsSpeed(), 1.25);
        key(Qt::Key_Left);
        QTRY_COMPARE(m_app->settings()->ttsSpeed(), 1.0);
        QCOMPARE(m_app->control(control)->property("value").toDouble(), 1.0);
    }

    void arrowsSeekInFiveSecondSteps() {
        open(u"/tts"_s);
        m_app->control(u"ttsInput"_s)->setProperty("text", u"Hello"_s);
        m_app->window->tap(u"generateButton"_s);
        QTRY_VERIFY(m_app->window->isShown(u"playbackCard"_s));
        // Times are in microseconds, so this is 20 seconds. The test waits for the seek bar after
        // reporting the duration, as a bar needs a length to seek in.
        m_app->player->sendDuration(20'000'000);
        QTRY_VERIFY(m_app->window->isShown(u"seekBar"_s));

        tabTo(u"seekBar"_s);
        key(Qt::Key_Right);
        QTRY_VERIFY(m_app->player->calls.contains(u"seek 5000000"_s));
        // The test reports the new position as a player would after seeking. The next step then
        // goes from 5 to 10 seconds, which shows that steps add up instead of repeating the first
        // target.
        m_app->player->sendPosition(5'000'000);
        key(Qt::Key_Right);
        QTRY_VERIFY(m_app->player->calls.contains(u"seek 10000000"_s));
    }

    // The last control lies below the visible part of a small window; the first is near the top
    // and is used to scroll back up.
    void theFocusedControlIsScrolledIntoView_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("first");
        QTest::newRow("home") << u"/"_s << u"voiceMorphCard"_s << u"refreshButton"_s;
        QTest::newRow("settings") << u"/settings"_s << u"privacyRow"_s << u"themeSystem"_s;
    }
    void theFocusedControlIsScrolledIntoView() {
        QFETCH(QString, route);
        QFETCH(QString, last);
        QFETCH(QString, first);
        // The window is made too low for the content, and the frame's height is awaited so that
        // positions are measured in the new layout.
        m_app->view().resize(420, 420);
        QTRY_COMPARE(m_app->window->frame()->height(), 420.0);
        open(route);
        // Without this precondition the test could pass with no scrolling at all.
        QTRY_VERIFY(!inView(m_app->control(last)));

        tabTo(last);
        QVERIFY(inView(m_app->control(last)));
        tabTo(first);
        QVERIFY(inView(m_app->control(first)));
        // Not hidden under the title bar either: the item's top is below its bottom edge.
        const qreal barBottom = 64;
        // inView compares with the whole window, so an item under the bar would pass it; the top
        // edge must therefore be at 64 or lower down.
        QVERIFY(m_app->control(first)->mapToScene(QPointF(0, 0)).y() >= barBottom);
    }
};

ORVALIN_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
