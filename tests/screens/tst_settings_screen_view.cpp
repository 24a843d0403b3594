/*
 * Drives the settings screen with key presses, clicks and drags, then checks the controls, the
 * settings provider and the preference store against each other. Each test starts with a fresh
 * store, fills it if stored values matter, and then opens a window over it. The store is also the
 * instrument: it can hold back its opening or its writes, and it logs the writes asked for and
 * counts those completed. Much of the work finishes in the event loop, so the tests poll for such
 * results and use plain comparisons for what must already hold at that moment.
 */
#include "app/orvalin_app.h"
#include "app_window.h"
#include "provided_instance.h"
#include "providers/settings_provider.h"
#include "recording_url_opener.h"
#include "screens/settings_screen.h"
#include "scripted_preference_store.h"
#include "services/api_service.h"
#include "test_main.h"

#include <QQuickItem>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

// The settings screen as a user sees it, over a preference store the test controls.
class TestSettingsScreenView : public QObject {
    Q_OBJECT

    std::shared_ptr<ScriptedPreferenceStore> m_store;
    // Holds the window of the running test; it is empty until open() runs, so settings() and every
    // lookup of an item need open() first.
    std::unique_ptr<AppWindow> m_window;

    SettingsProvider *settings() { return m_window->app()->settings(); }
    // Values that the screen should find at startup go into the store before this call, because
    // the window is built over the store here.
    void open() {
        m_window = std::make_unique<AppWindow>(m_store);
        QVERIFY(m_window->openScreen(u"/settings"_s));
    }
    // Keys are sent to the window and land in whichever item has focus, hence the forced focus.
    // Each character is its own key click, so a field sees one edit per character. The text must
    // be Latin-1, since toLatin1() turns any other character into a null byte.
    void typeInto(const QString &field, const QString &text) {
        m_window->item(field)->forceActiveFocus();
        for (const QChar character : text)
            QTest::keyClick(&m_window->view(), character.toLatin1());
    }

private slots:
    void init() { m_store = std::make_shared<ScriptedPreferenceStore>(); }
    // Destroys the window before the next init() replaces the store it was using.
    void cleanup() { m_window.reset(); }

    void typingStoresEveryIntermediateUrl() {
        // An empty stored address makes the field start empty, so the typed letters are its whole
        // text.
        m_store->values.insert(u"sttUrl"_s, QString());
        open();
        QTRY_COMPARE(m_store->opens, 1);
        QSignalSpy changed(settings(), &SettingsProvider::changed);
        QStringList stored;
        // Reads the store at the moment of each announcement, which proves that the value is
        // already stored when changed is emitted. Typing "abc" must therefore record "a", "ab" and
        // "abc", not the final text three times.
        connect(settings(), &SettingsProvider::changed, this,
                [&] { stored.append(m_store->values.value(u"sttUrl"_s).toString()); });
        typeInto(u"sttUrlField"_s, u"abc"_s);
        QTRY_COMPARE(changed.count(), 3);
        QCOMPARE(stored, (QStringList{u"a"_s, u"ab"_s, u"abc"_s}));
        QCOMPARE(ApiService::sttBaseUrl, u"abc"_s);

        // Clearing the field stores the empty text at once.
        QTest::keyClick(&m_window->view(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&m_window->view(), Qt::Key_Backspace);
        QCOMPARE(ApiService::sttBaseUrl, QString());
        QTRY_COMPARE(m_store->values.value(u"sttUrl"_s).toString(), QString());
    }

    void fieldsKeepTheirTextWhenTheStoreLoadsLate() {
        // With the opening held, the screen first appears with defaults, and the stored values
        // arrive only at releaseOpen().
        m_store->holdOpen = true;
        m_store->values.insert(u"ttsUrl"_s, u"http://stored"_s);
        m_store->values.insert(u"themeMode"_s, 2);
        m_store->values.insert(u"language"_s, u"de"_s);
        m_store->values.insert(u"ttsSpeed"_s, 1.75);
        open();
        QCOMPARE(m_window->item(u"ttsUrlField"_s)->property("text").toString(),
                 SettingsProvider::defaultTtsUrl());
        m_store->releaseOpen();
        // The dark option becoming checked shows that the stored values have arrived, so the
        // checks after it need no waiting. The address field must still show the default although
        // another one was stored, while theme, language and speed follow the store.
        QTRY_VERIFY(m_window->item(u"themeDark"_s)->property("checked").toBool());
        QCOMPARE(m_window->item(u"ttsUrlField"_s)->property("text").toString(),
                 SettingsProvider::defaultTtsUrl());
        QCOMPARE(m_window->item(u"languageDropdown"_s)->property("displayText").toString(),
                 u"German"_s);
        QCOMPARE(m_window->item(u"defaultSpeedLabel"_s)->property("text").toString(), u"1.75x"_s);
    }

    void reopeningShowsTheLastTypedUrl() {
        open();
        typeInto(u"ttsUrlField"_s, u"/v2"_s);
        // The field already holds the default address and typing continues at its end, so the
        // expected text is the default followed by "/v2".
        const QString typed = SettingsProvider::defaultTtsUrl() + u"/v2";
        QTRY_COMPARE(m_store->values.value(u"ttsUrl"_s).toString(), typed);
        m_window->back();
        QVERIFY(m_window->openScreen(u"/settings"_s));
        QCOMPARE(m_window->item(u"ttsUrlField"_s)->property("text").toString(), typed);
    }

    void choosingAThemeWritesOnlyAChange() {
        open();
        QTRY_COMPARE(m_store->opens, 1);
        QVERIFY(m_window->item(u"themeSystem"_s)->property("checked").toBool());
        AppWindow::click(m_window->item(u"themeSystem"_s));
        AppWindow::click(m_window->item(u"themeDark"_s));
        // Stored theme mode 2 is the dark one, the same number that checks the dark option when it
        // is loaded from the store.
        QTRY_COMPARE(m_store->values.value(u"themeMode"_s).toInt(), 2);
        // Asked for after the click on the theme already chosen, the write of the new one is
        // the only one.
        QCOMPARE(m_store->writeLog,
                 (QList<std::pair<QString, QVariant>>{{u"themeMode"_s, QVariant(2)}}));
        QVERIFY(m_window->item(u"themeDark"_s)->property("checked").toBool());
        QVERIFY(!m_window->item(u"themeSystem"_s)->property("checked").toBool());
        QTRY_COMPARE(m_window->frame()->property("color").value<QColor>(), QColor(0xFF0F172A));
    }

    // The chosen option shows at once; only the store's announcement (here the theme switch)
    // waits for the slow write.
    void aChosenThemeShowsBeforeItsWriteCompletes() {
        open();
        QTRY_COMPARE(m_store->opens, 1);
        m_store->holdWrites = true;
        AppWindow::click(m_window->item(u"themeLight"_s));
        // Compared without waiting: the provider must report the new mode as soon as the click is
        // handled, while its write is still held.
        QCOMPARE(settings()->themeMode(), SettingsProvider::ThemeMode::Light);
        QTRY_COMPARE(m_store->writeLog.size(), 1);
        QCOMPARE(m_store->completedWrites, 0);
        QVERIFY(m_window->item(u"themeLight"_s)->property("checked").toBool());
        QVERIFY(!m_window->item(u"themeSystem"_s)->property("checked").toBool());
        QVERIFY(!m_window->item(u"themeDark"_s)->property("checked").toBool());

        AppWindow::click(m_window->item(u"themeDark"_s));
        // The log grows when a write is asked for, not when it completes, so it reaches 2 while
        // both writes are still held.
        QTRY_COMPARE(m_store->writeLog.size(), 2);
        QVERIFY(m_window->item(u"themeDark"_s)->property("checked").toBool());
        QVERIFY(!m_window->item(u"themeLight"_s)->property("checked").toBool());
        QVERIFY(!m_window->item(u"themeSystem"_s)->property("checked").toBool());
        // The dark option is already checked, yet the frame must not have the dark colour until
        // the writes are released.
        QVERIFY(m_window->frame()->property("color").value<QColor>() != QColor(0xFF0F172A));

        m_store->releaseWrites();
        QTRY_COMPARE(m_store->completedWrites, 2);
        QTRY_COMPARE(m_window->frame()->property("color").value<QColor>(), QColor(0xFF0F172A));
        QVERIFY(m_window->item(u"themeDark"_s)->property("checked").toBool());
    }

    void anUnknownLanguageCodeIsShownAsItIs() {
        m_store->values.insert(u"language"_s, u"pt-BR"_s);
        open();
        QTRY_COMPARE(m_window->item(u"languageDropdown"_s)->property("displayText").toString(),
                     u"pt-BR"_s);
        // Index -1 means that no entry of the list is selected; the text shown comes from the
        // stored code alone.
        QCOMPARE(m_window->item(u"languageDropdown"_s)->property("currentIndex").toInt(), -1);
    }

    void theSliderStoresStops() {
        open();
        QQuickItem *slider = m_window->item(u"defaultSpeedSlider"_s);
        // Two pixels inside the right edge keeps the click on the slider while being close enough
        // to the end to give the last stop, 2.0.
        const QPointF end = slider->mapToScene(QPointF(slider->width() - 2, slider->height() / 2));
        QTest::mouseClick(&m_window->view(), Qt::LeftButton, {}, end.toPoint());
        QTRY_COMPARE(m_window->item(u"defaultSpeedLabel"_s)->property("text").toString(),
                     u"2.0x"_s);
        QCOMPARE(m_store->values.value(u"ttsSpeed"_s).toDouble(), 2.0);
    }

    // The track keeps its length while the value after it changes, so a steady drag asks for
    // each stop once, in order.
    void aSteadyDragStoresEachStopOnceInOrder() {
        open();
        QTRY_COMPARE(m_store->opens, 1);
        QQuickItem *slider = m_window->item(u"defaultSpeedSlider"_s);
        // availableWidth leaves out the padding, so the left padding is added back to get a
        // position in the slider's own coordinates.
        const qreal padding = slider->property("leftPadding").toReal();
        const qreal track = slider->property("availableWidth").toReal();
        // Pressing a third of the way along the track must not store a stop itself: the first
        // speed expected in the log is 1.25, and the drag to the right edge adds 1.5, 1.75 and
        // 2.0.
        AppWindow::drag(slider, padding + track / 3, slider->width());
        QTRY_COMPARE(m_window->item(u"defaultSpeedLabel"_s)->property("text").toString(),
                     u"2.0x"_s);
        QList<double> stored;
        // The log keeps the order of the requests and repeated values, so a stop written twice or
        // out of turn would show up here.
        for (const auto &[key, value] : m_store->writeLog)
            if (key == u"ttsSpeed"_s)
                stored.append(value.toDouble());
        QCOMPARE(stored, (QList<double>{1.25, 1.5, 1.75, 2.0}));
    }

    void aboutRowsOpenTheMakersPages() {
        open();
        auto opener = std::make_shared<RecordingUrlOpener>();
        // The recording opener is put in place before the rows are clicked, so the addresses end
        // up in its list.
        provideInstance<UrlOpener>(u"RecordingUrlOpener"_s, opener);
        QQuickItem *privacy = m_window->item(u"privacyRow"_s);
        // Scrolling comes before both clicks, so neither row moves between them.
        m_window->scrollIntoView(privacy);
        AppWindow::click(m_window->item(u"websiteRow"_s));
        AppWindow::click(privacy);
        QTRY_COMPARE(opener->opened.size(), 2);
        QCOMPARE(opener->opened.at(0), SettingsScreen::websiteUrl());
        QCOMPARE(opener->opened.at(1), SettingsScreen::privacyPolicyUrl());
    }

    // The privacy path is added to whatever path the site address has: a trailing slash is not
    // doubled, a port survives, and a site living under a path keeps that path in front of
    // "/en/privacy".
    void thePrivacyPageIsTheSitesPath_data() {
        QTest::addColumn<QString>("website");
        QTest::addColumn<QString>("privacyPage");
        QTest::newRow("host only")
            << u"https://halvesta.com"_s << u"https://halvesta.com/en/privacy"_s;
        QTest::newRow("trailing slash")
            << u"https://halvesta.com/"_s << u"https://halvesta.com/en/privacy"_s;
        QTest::newRow("with a port")
            << u"http://127.0.0.1:9/"_s << u"http://127.0.0.1:9/en/privacy"_s;
        QTest::newRow("under a path")
            << u"https://example.org/halvesta/"_s << u"https://example.org/halvesta/en/privacy"_s;
    }
    void thePrivacyPageIsTheSitesPath() {
        QFETCH(QString, website);
        QFETCH(QString, privacyPage);
        QCOMPARE(SettingsScreen::privacyPolicyUrl(QUrl(website)).toString(), privacyPage);
    }
};

// Because the Q_OBJECT class is declared in a .cpp file, the moc output has to be included after
// it.
ORVALIN_TEST_MAIN(TestSettingsScreenView)
#include "tst_settings_screen_view.moc"
