/*
 * Checks the themes as plain values, then the QML controls as a user meets them: loaded in a
 * window, clicked, typed at and hovered. Each scene test builds its own QmlScene, from the shared
 * gallery document or from a few lines of inline QML, so no control state passes from one test to
 * the next. A function ending in `_data` fills the table for its namesake, which Qt Test runs once
 * per row. Results are read from QML properties, signal spies and grabbed pixels, and what settles
 * only through the event loop is polled with the QTRY macros.
 */
#include "qml_scene.h"
#include "test_main.h"
#include "theme/active_theme.h"
#include "theme/app_theme.h"
#include "theme/ripple.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QQmlProperty>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// QFINDTESTDATA searches several places, such as the source directory, so the gallery is found
// whatever directory the test runs from.
QUrl gallery() {
    return QUrl::fromLocalFile(QFINDTESTDATA("ComponentGallery.qml"));
}

// QQmlProperty resolves dotted names such as "border.color", which QObject::property() does not. A
// property that cannot be read gives an invalid colour, so a comparison with a real one fails.
QColor colorOf(QObject *object, const char *property) {
    return QQmlProperty::read(object, QString::fromLatin1(property)).value<QColor>();
}

// The controls draw their fill and border in their background item, so the colour tests read from
// it and not from the control itself.
QObject *backgroundOf(QQuickItem *control) {
    return QQmlProperty::read(control, u"background"_s).value<QObject *>();
}

// The two kinds of clickable card, by name, as QML documents.
QList<std::pair<const char *, QByteArray>> clickableCards() {
    return {{"clickable card", "import Orvalin\nClickableCard { width: 200; height: 80; "
                               "contentItem: StyledText { text: \"Click\" } }"},
            {"effect card", "import Orvalin\nEffectCard { width: 100; height: 100; "
                            "iconName: \"smart_toy\"; label: \"Robot\"; color: \"#8B5CF6\" }"}};
}

} // namespace

class TestThemeComponents : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A QML error in any component would otherwise only be a warning in the log.
        QTest::failOnWarning(QRegularExpression(u".*"_s));
    }

    void themesAreValuesFromTheConstants() {
        // Two separate calls are compared with the theme's own ==, so a field that changed from
        // call to call would fail here.
        QCOMPARE(AppTheme::lightTheme(), AppTheme::lightTheme());
        QCOMPARE(AppTheme::darkTheme(), AppTheme::darkTheme());
        // Guards the two checks above: an == that answered true for everything would pass them but
        // fail here.
        QVERIFY(!(AppTheme::lightTheme() == AppTheme::darkTheme()));
        // One text theme for the whole run, shared by both themes.
        QCOMPARE(AppTheme::lightTheme().text, &AppTheme::textTheme());
        // The pointers are compared, not the contents, so an equal copy of the text theme would
        // not do.
        QCOMPARE(AppTheme::darkTheme().text, &AppTheme::textTheme());
    }

    void textThemeIsInterWhenInstalled() {
        const TextTheme &text = AppTheme::textTheme();
        // On a machine without the font, the rest of this function is skipped and reported as such
        // instead of failing.
        if (!QFontDatabase::families().contains(u"Inter"_s))
            QSKIP("Inter is not installed here");
        QCOMPARE(text.bodyLarge.family, u"Inter"_s);
        // QFontInfo tells which family the font system really picked, while the check before it
        // sees only the name that was asked for.
        QCOMPARE(QFontInfo(text.titleMedium.font()).family(), u"Inter"_s);
        QCOMPARE(text.headlineSmall.pixelSize, 24);
        QCOMPARE(text.titleMedium.weight, int(QFont::Medium));
        QCOMPARE(text.bodySmall.lineHeight, 16.0);
    }

    void cardAndFieldColours_data() {
        QTest::addColumn<double>("darkness");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("cardFill");
        QTest::addColumn<QColor>("cardBorder");
        QTest::addColumn<QColor>("fieldFill");
        QTest::addColumn<QColor>("fieldBorder");
        // The light window and card fill are computed from the seed, so these two expectations
        // follow a change of seed. The other colours in both rows are fixed numbers and must be
        // edited by hand.
        const ColorScheme light = ColorScheme::tonalSpot(AppTheme::seed, false);
        QTest::newRow("light") << 0.0 << light.surface << light.surfaceContainerLow
                               << QColor(0xFFEEEEEE) << QColor(0xFFFAFAFA) << QColor(0xFFE0E0E0);
        QTest::newRow("dark") << 1.0 << QColor(0xFF0F172A) << QColor(0xFF1E293B)
                              << QColor(0xFF334155) << QColor(0xFF1E293B) << QColor(0xFF334155);
    }

    void cardAndFieldColours() {
        QFETCH(double, darkness);
        QFETCH(QColor, window);
        QFETCH(QColor, cardFill);
        QFETCH(QColor, cardBorder);
        QFETCH(QColor, fieldFill);
        QFETCH(QColor, fieldBorder);
        QmlScene scene(gallery());
        QVERIFY2(scene.ok(), qPrintable(scene.errors()));
        // The colours are read right after this, with no wait, so the whole theme has to follow
        // `darkness` at once.
        scene.root()->setProperty("darkness", darkness);

        // A QML singleton belongs to its engine, so it has to come from this scene's engine to be
        // the object the controls are bound to.
        auto *theme =
            scene.engine().singletonInstance<ActiveTheme *>(qmlTypeId("Orvalin", 1, 0, "Theme"));
        QVERIFY(theme);
        // The rows use only the two ends, 0 and 1, so the exact point where dark begins is not
        // tested here.
        QCOMPARE(theme->isDark(), darkness > 0.5);
        QCOMPARE(theme->windowBackground(), window);

        QObject *card = backgroundOf(scene.find(u"card"_s));
        QCOMPARE(colorOf(card, "color"), cardFill);
        QCOMPARE(colorOf(card, "border.color"), cardBorder);
        QCOMPARE(QQmlProperty::read(card, u"border.width"_s).toInt(), 1);
        QCOMPARE(QQmlProperty::read(card, u"radius"_s).toInt(), 16);

        QObject *field = backgroundOf(scene.find(u"field"_s));
        QCOMPARE(colorOf(field, "color"), fieldFill);
        QCOMPARE(colorOf(field, "border.color"), fieldBorder);
        QCOMPARE(QQmlProperty::read(field, u"radius"_s).toInt(), 12);
    }

    // Both ends are run because the focused border is expected to be the same blue in light and
    // dark, while the normal border differs.
    void focusedFieldHasTheTwoUnitSeedBorder_data() {
        QTest::addColumn<double>("darkness");
        QTest::newRow("light") << 0.0;
        QTest::newRow("dark") << 1.0;
    }

    void focusedFieldHasTheTwoUnitSeedBorder() {
        QFETCH(double, darkness);
        QmlScene scene(gallery());
        QVERIFY2(scene.ok(), qPrintable(scene.errors()));
        scene.root()->setProperty("darkness", darkness);
        QQuickItem *field = scene.find(u"field"_s);
        QObject *frame = backgroundOf(field);
        // Taken after `darkness` is set, so that the last check compares against this row's own
        // resting colour.
        const QColor normal = colorOf(frame, "border.color");
        QCOMPARE(QQmlProperty::read(frame, u"border.width"_s).toInt(), 1);

        scene.click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QCOMPARE(QQmlProperty::read(frame, u"border.width"_s).toInt(), 2);
        QCOMPARE(colorOf(frame, "border.color"), QColor(0xFF3B82F6));

        // Focus leaves the field only because something else takes it, so "other" must be an item
        // that accepts focus on a click.
        scene.click(scene.find(u"other"_s));
        QTRY_VERIFY(!field->hasActiveFocus());
        QCOMPARE(QQmlProperty::read(frame, u"border.width"_s).toInt(), 1);
        QCOMPARE(colorOf(frame, "border.color"), normal);
    }

    // Sets the darkness to 0, 0.5 and 1 and reads the card fill at each step. The middle colour
    // must differ from both ends, which rules out a switch that flips at some threshold.
    void themeChangeMovesEveryColourTogether() {
        QmlScene scene(gallery());
        QVERIFY2(scene.ok(), qPrintable(scene.errors()));
        QObject *card = backgroundOf(scene.find(u"card"_s));
        const QColor light = colorOf(card, "color");
        scene.root()->setProperty("darkness", 0.5);
        const QColor halfway = colorOf(card, "color");
        scene.root()->setProperty("darkness", 1.0);
        const QColor dark = colorOf(card, "color");
        QVERIFY(halfway != light && halfway != dark);
        // Halfway must be the mean of the two ends, checked on the red channel. The tolerance of
        // 0.01 is about two and a half steps of 255, which leaves room for rounding.
        QVERIFY(std::abs(halfway.redF() - (light.redF() + dark.redF()) / 2) < 0.01);
    }

    // Pressing a clickable card spreads Material's ripple from the press point until it covers
    // the card, clipped to its rounded corners; releasing fades it away.
    void clickableCardsRippleFromThePressPoint_data() {
        QTest::addColumn<QByteArray>("qml");
        for (const auto &[name, qml] : clickableCards())
            QTest::newRow(name) << qml;
    }
    // Compares three states of the same window: untouched, held down, and released. The button
    // stays down through every pixel check, because releasing it starts the fade.
    void clickableCardsRippleFromThePressPoint() {
        QFETCH(QByteArray, qml);
        QmlScene scene(qml);
        QVERIFY2(scene.ok(), qPrintable(scene.errors()));
        QQuickItem *card = scene.root();
        auto *ripple = card->findChild<Ripple *>();
        QVERIFY(ripple);
        // Takes a point in the card's coordinates and reads it in a grab of the whole window. This
        // counts on one image pixel per scene unit.
        const auto pixelAt = [&](const QImage &image, QPointF inCard) {
            return image.pixelColor(card->mapToScene(inCard).toPoint());
        };
        // Must be grabbed before the press, since every later pixel is judged against it.
        const QImage before = scene.window().grabWindow();

        // Well off the centre, at (20, 40) on the 200 by 80 card, so a ripple that started from
        // the middle would be noticed.
        const QPointF press(20, card->height() / 2);
        QTest::mousePress(&scene.window(), Qt::LeftButton, {}, card->mapToScene(press).toPoint());
        QVERIFY(ripple->hasVisibleWave());
        // The ripple reports its centre in its own coordinates, so the press point is converted
        // from the card's.
        QCOMPARE(ripple->center(), ripple->mapFromItem(card, press));
        // Held until the ripple has grown over the whole card.
        const QPointF farSide(card->width() - 6, card->height() / 2);
        // Grabs a new frame on each try, until the wave reaches a point 6 units from the right
        // edge: x = 194 on the wider card.
        QTRY_VERIFY(pixelAt(scene.window().grabWindow(), farSide) != pixelAt(before, farSide));
        const QImage held = scene.window().grabWindow();
        QVERIFY(pixelAt(held, press) != pixelAt(before, press));
        // The corner outside the rounded shape stays untouched.
        QCOMPARE(pixelAt(held, QPointF(1, 1)), pixelAt(before, QPointF(1, 1)));

        QTest::mouseRelease(&scene.window(), Qt::LeftButton, {}, card->mapToScene(press).toPoint());
        QTRY_VERIFY(!ripple->hasVisibleWave());
    }

    // A key activates a focused card once and ripples from its centre, wherever the pointer
    // pressed last; the ripple fades when the key comes up.
    void aKeyRipplesFromTheCardsCentre_data() {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<Qt::Key>("key");
        const std::pair<const char *, Qt::Key> keys[] = {
            {"Space", Qt::Key_Space}, {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}};
        // Two cards by three keys make six rows, with names such as "clickable card, Space".
        for (const auto &[card, qml] : clickableCards()) {
            for (const auto &[keyName, key] : keys)
                QTest::addRow("%s, %s", card, keyName) << qml << key;
        }
    }
    void aKeyRipplesFromTheCardsCentre() {
        QFETCH(QByteArray, qml);
        QFETCH(Qt::Key, key);
        QmlScene scene(qml);
        QVERIFY2(scene.ok(), qPrintable(scene.errors()));
        QQuickItem *card = scene.root();
        auto *ripple = card->findChild<Ripple *>();
        QVERIFY(ripple);
        QSignalSpy clicked(card, SIGNAL(clicked()));
        // A first click near the corner leaves a ripple centre away from the middle, so a key
        // press that reused the old one would fail.
        const QPoint corner = card->mapToScene(QPointF(12, 12)).toPoint();
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, corner);
        // The old wave has to be gone first, or the check after the key press could pass on it.
        QTRY_VERIFY(!ripple->hasVisibleWave());
        // Drops the mouse click's signal so that the count below covers the key alone.
        clicked.clear();

        card->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyPress(&scene.window(), key);
        QVERIFY(ripple->hasVisibleWave());
        // The middle is (100, 40) on the clickable card and (50, 50) on the effect card.
        QCOMPARE(ripple->center(),
                 ripple->mapFromItem(card, QPointF(card->width() / 2, card->height() / 2)));
        QTest::keyRelease(&scene.window(), key);
        // Counted only after the key is up, so the test accepts a card that activates on either
        // the press or the release.
        QTRY_COMPARE(clicked.size(), 1);
        QTRY_VERIFY(!ripple->hasVisibleWave());
    }

    // The slider proposes a value through `stopChosen` and goes on showing `current`, which its
    // owner sets. The test plays the owner: it first leaves the proposal unanswered, then accepts
    // it.
    void sliderReportsStopsAndShowsOnlyItsOwnersValue() {
        QmlScene scene(gallery());
        QVERIFY2(scene.ok(), qPrintable(scene.errors()));
        QQuickItem *slider = scene.find(u"slider"_s);
        QSignalSpy chosen(slider, SIGNAL(stopChosen(double)));
        // A click on the track where 1.5 lies (0.5 to 2.0 over the track between the paddings).
        const double track = slider->width() - 20;
        // 1.5 lies two thirds along the range. A slider 320 wide would have a track of 300 between
        // its 10-unit paddings, and the click would land at x = 210.
        const QPointF at(10 + track * (1.5 - 0.5) / 1.5, slider->height() / 2);
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, slider->mapToScene(at).toPoint());
        QCOMPARE(chosen.size(), 1);
        QVERIFY(chosen.at(0).at(0).toDouble() == 1.5); // exactly the stop
        // The owner has not answered yet, so the slider still shows the old value.
        QCOMPARE(slider->property("value").toDouble(), 1.0);

        slider->setProperty("current", 1.5);
        QCOMPARE(slider->property("value").toDouble(), 1.5);
        // A click on the stop already shown asks for nothing.
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, slider->mapToScene(at).toPoint());
        QCOMPARE(chosen.size(), 1);
    }

    // While the handle is held the user's position wins over `incomingValue`; after the release
    // the bar follows it again.
    void seekBarIgnoresIncomingValuesWhileHeld() {
        QmlScene scene(gallery());
        QVERIFY2(scene.ok(), qPrintable(scene.errors()));
        QQuickItem *seek = scene.find(u"seek"_s);
        QSignalSpy moves(seek, SIGNAL(moved()));
        const double track = seek->width() - 20;
        // Turns a value from 0 to 100 into a window point, using the same 10-unit paddings as the
        // slider test.
        const auto pointAt = [&](double value) {
            return seek->mapToScene(QPointF(10 + track * value / 100, seek->height() / 2))
                .toPoint();
        };

        seek->setProperty("incomingValue", 20.0);
        QCOMPARE(seek->property("value").toDouble(), 20.0);
        // Pressed where the handle already stands, so that the press itself does not change the
        // value.
        QTest::mousePress(&scene.window(), Qt::LeftButton, {}, pointAt(20));
        seek->setProperty("incomingValue", 25.0);
        QCOMPARE(seek->property("value").toDouble(), 20.0);
        QTest::mouseMove(&scene.window(), pointAt(40));
        QTest::mouseMove(&scene.window(), pointAt(60));
        seek->setProperty("incomingValue", 30.0);
        // toPoint() rounds to whole pixels, so the value is only near 60. It must also not be the
        // 30 that has just come in.
        QVERIFY(std::abs(seek->property("value").toDouble() - 60) < 1);
        // The view seeks on every move of the handle.
        QVERIFY(!moves.isEmpty());
        QTest::mouseRelease(&scene.window(), Qt::LeftButton, {}, pointAt(60));

        // 61 differs from where the drag ended, so the bar has to take the new value to pass.
        seek->setProperty("incomingValue", 61.0);
        QCOMPARE(seek->property("value").toDouble(), 61.0);
    }

    void dropdownReportsTheChosenEntry() {
        QmlScene scene(gallery());
        QVERIFY2(scene.ok(), qPrintable(scene.errors()));
        QQuickItem *dropdown = scene.find(u"dropdown"_s);
        QSignalSpy activated(dropdown, SIGNAL(activated(int)));
        scene.click(dropdown);
        QObject *popup = dropdown->property("popup").value<QObject *>();
        // `opened` turns true only once the popup has finished opening; the keys are sent after
        // that so that they reach the list.
        QTRY_VERIFY(popup->property("opened").toBool());
        // Down moves from the first entry to the second, index 1, and Return chooses it.
        QTest::keyClick(&scene.window(), Qt::Key_Down);
        QTest::keyClick(&scene.window(), Qt::Key_Return);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.at(0).at(0).toInt(), 1);
        QCOMPARE(dropdown->property("displayText").toString(), u"Spanish"_s);
    }

    // An icon button's tooltip shows below it once the pointer has rested on it, and goes when
    // the pointer leaves; the same again on the next hover.
    void anIconButtonsTooltipShowsWhileHovered() {
        QmlScene scene(
            QByteArrayLiteral("import QtQuick\nimport Orvalin\n"
                              "Item { IconButton { objectName: \"button\"; x: 100; "
                              "y: 100; iconName: \"refresh\"; tooltip: \"Refresh\" } }"));
        QVERIFY2(scene.ok(), qPrintable(scene.errors()));
        QQuickItem *button = scene.find(u"button"_s);
        // Searches the visible items of the whole window by their text, because a popup is not a
        // child of the button in the item tree. Returns null while nothing shows the text.
        const auto shownTooltip = [&scene]() -> QQuickItem * {
            QList<QQuickItem *> items{scene.window().contentItem()};
            while (!items.isEmpty()) {
                QQuickItem *item = items.takeLast();
                if (item->property("text").toString() == u"Refresh"_s && item->isVisible())
                    return item;
                if (item->isVisible())
                    items.append(item->childItems());
            }
            return nullptr;
        };
        // The second round proves that hiding the tooltip does not stop it from showing again.
        for (int hover = 0; hover < 2; ++hover) {
            // Starts outside the button, which stands at (100, 100), so that the next move enters
            // it.
            QTest::mouseMove(&scene.window(), QPoint(10, 10));
            QTest::mouseMove(&scene.window(), QmlScene::centreOf(button));
            QTRY_VERIFY(shownTooltip());
            // Compared in scene coordinates: the tooltip's text must start at or below the
            // button's bottom edge, so y = 140 or more for a button 40 high.
            QVERIFY(shownTooltip()->mapToScene(QPointF(0, 0)).y()
                    >= button->mapToScene(QPointF(0, button->height())).y());
            QTest::mouseMove(&scene.window(), QPoint(10, 10));
            QTRY_VERIFY(!shownTooltip());
        }
    }

    void snackbarShowsMessagesOneAtATime() {
        QmlScene scene(QByteArrayLiteral("import QtQuick\nimport Orvalin\n"
                                         "Item { Snackbar { objectName: \"snackbar\"; "
                                         "displayMillis: 300 } }"));
        QVERIFY2(scene.ok(), qPrintable(scene.errors()));
        QObject *snackbar = scene.find<QObject>(u"snackbar"_s);
        QQuickItem *text = scene.find(u"snackbarText"_s);
        QMetaObject::invokeMethod(snackbar, "show", Q_ARG(QString, u"Synthesis failed: first"_s));
        // Asked for while the first message is current, so it has to wait its turn; the next check
        // would fail if it replaced the first.
        QMetaObject::invokeMethod(snackbar, "show", Q_ARG(QString, u"second"_s));
        QCOMPARE(text->property("text").toString(), u"Synthesis failed: first"_s);
        QTRY_VERIFY(text->isVisible());
        QTRY_COMPARE(text->property("text").toString(), u"second"_s);
        QTRY_VERIFY(text->isVisible());
        // With no message left, the snackbar must hide by itself.
        QTRY_VERIFY(!text->isVisible());
    }

    void iconNamesShowOneGlyph_data() {
        QTest::addColumn<QString>("name");
        // One row per name, so a failure points at the icon concerned.
        for (const char *name : {"settings_outlined",
                                 "info_outline",
                                 "privacy_tip_outlined",
                                 "language",
                                 "cloud_sync",
                                 "cloud_done",
                                 "cloud_off",
                                 "refresh",
                                 "chevron_right",
                                 "mic",
                                 "mic_none",
                                 "volume_up",
                                 "graphic_eq",
                                 "arrow_back",
                                 "stop",
                                 "upload_file",
                                 "content_copy",
                                 "audiotrack",
                                 "pause",
                                 "play_arrow",
                                 "auto_fix_high",
                                 "check_circle",
                                 "smart_toy",
                                 "surround_sound",
                                 "arrow_downward",
                                 "arrow_upward",
                                 "spatial_audio",
                                 "hearing",
                                 "arrow_drop_down"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void iconNamesShowOneGlyph() {
        QFETCH(QString, name);
        QmlScene scene("import Orvalin\nIcon { size: 24; name: \"" + name.toUtf8() + "\" }");
        QVERIFY2(scene.ok(), qPrintable(scene.errors()));
        // A name the font lacks would be laid out letter by letter, many times wider.
        const double width = scene.root()->property("implicitWidth").toDouble();
        // One glyph is about as wide as its size of 24. The lower bound catches an icon that shows
        // nothing, the upper one a name such as "settings_outlined" laid out as 17 letters.
        QVERIFY2(width > 12 && width <= 30, qPrintable(QString::number(width)));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file,
// and it must stay below the class.
ORVALIN_TEST_MAIN(TestThemeComponents)
#include "tst_theme_components.moc"
