/*
 * Starts the application in a QQuickView and lets a test drive it by object name. The constructor
 * refills the plugin registry, adds the test's preference store, runs the application's entry and
 * waits for the window to be exposed. Lookups then walk the visual tree from the root object, and
 * taps and drags become mouse events sent to the window. Navigation goes through the shared
 * AppRouter and waits for the screen stack to come to rest. A failed start or a missing item stops
 * the process through qFatal.
 */
#include "app_window.h"

#include "app/app_router.h"
#include "app/entry.h"
#include "app/orvalin_app.h"
#include "host/register_generated_plugins.h"
#include "platform/plugin_registry.h"
#include "platform/preference_store.h"
#include "provided_instance.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <cstdlib>

AppWindow::AppWindow(std::shared_ptr<PreferenceStore> preferences) {
    auto &registry = PluginRegistry::instance();
    // The registry outlives a window, so what an earlier one left is dropped first. Anything a
    // test provides itself has to come after this constructor, and the test's store comes after
    // the generated plugins.
    registry.clear();
    RegisterGeneratedPlugins(registry);
    provideInstance<PreferenceStore>(QStringLiteral("TestPreferenceStore"), preferences);

    m_view = std::make_unique<QQuickView>();
    m_view->resize(420, 900);
    Orvalin::main(*m_view);
    if (m_view->status() != QQuickView::Ready)
        qFatal("The application did not load: %s",
               qPrintable(m_view->errors().value(0).toString()));
    m_view->show();
    if (!QTest::qWaitForWindowExposed(m_view.get()))
        qFatal("The application window was never shown");
}

// The view is a member and is destroyed after this body, so the router steps back while the view
// still exists.
AppWindow::~AppWindow() {
    // The router outlives the window; the next window starts at home again.
    AppRouter::instance().back();
}

QQuickItem *AppWindow::frame() const {
    return m_view->rootObject();
}

OrvalinApp *AppWindow::app() const {
    const int typeId = qmlTypeId("Orvalin", 1, 0, "OrvalinApp");
    return m_view->engine()->singletonInstance<OrvalinApp *>(typeId);
}

// Searches the visual tree, which also holds the items a Repeater or a view creates.
QQuickItem *AppWindow::findIn(QQuickItem *root, const QString &objectName) {
    // Depth first, parents before children. Visibility is not looked at, so of two items with the
    // same name the earlier in the tree wins, even when hidden.
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findIn(child, objectName))
            return found;
    return nullptr;
}

QQuickItem *AppWindow::item(const QString &objectName) const {
    QQuickItem *found = findIn(frame(), objectName);
    if (!found)
        qFatal("No item named %s in the window", qPrintable(objectName));
    return found;
}

QString AppWindow::text(const QString &objectName) const {
    return item(objectName)->property("text").toString();
}

QString AppWindow::snackbarText() const {
    // Made with the first message.
    const QQuickItem *snackbar = findIn(frame(), QStringLiteral("snackbar"));
    return snackbar ? snackbar->property("currentText").toString() : QString();
}

// True only if the item's parents are visible as well; an item scrolled out of view still counts
// as shown.
bool AppWindow::isShown(const QString &objectName) const {
    return item(objectName)->isVisible();
}

void AppWindow::tap(const QString &objectName) {
    QQuickItem *target = item(objectName);
    scrollIntoView(target);
    click(target);
}

QQuickItem *AppWindow::currentScreen() const {
    return item(QStringLiteral("screenStack"))->property("currentItem").value<QQuickItem *>();
}

int AppWindow::depth() const {
    return item(QStringLiteral("screenStack"))->property("depth").toInt();
}

void AppWindow::click(QQuickItem *item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, {}, centre.toPoint());
}

void AppWindow::drag(QQuickItem *item, qreal fromX, qreal toX) {
    const auto at = [item](qreal x) {
        return item->mapToScene(QPointF(x, item->height() / 2)).toPoint();
    };
    QQuickWindow *window = item->window();
    const QPoint start = at(fromX);
    const QPoint end = at(toX);
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    // One move for about every two pixels: 100 pixels make 50 moves. The minimum of one keeps the
    // division valid for a drag of no length, and the last move lands exactly on `end`.
    const int steps = std::max(1, std::abs(end.x() - start.x()) / 2);
    for (int step = 1; step <= steps; ++step) {
        QTest::mouseMove(window, start + (end - start) * step / steps);
        // Paced as a hand drags: the pace is the point of this wait.
        QTest::qWait(5);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, end);
}

bool AppWindow::settled(int expectedDepth) {
    // The stack ignores input while a screen slides in or out.
    return QTest::qWaitFor([this, expectedDepth] {
        return depth() == expectedDepth
               && !item(QStringLiteral("screenStack"))->property("busy").toBool();
    });
}

bool AppWindow::openScreen(const QString &path) {
    AppRouter::instance().push(path);
    // Home plus one screen makes a depth of two, so this succeeds only when called from the home
    // screen.
    return settled(2);
}

bool AppWindow::back() {
    AppRouter::instance().back();
    return settled(1);
}

// The current screen must hold a flickable item named screenContent. The position is taken
// relative to its inner item, so it does not depend on how far the screen is already scrolled.
void AppWindow::scrollIntoView(QQuickItem *target) {
    auto *content = currentScreen()->findChild<QQuickItem *>(QStringLiteral("screenContent"));
    auto *inner = content->property("contentItem").value<QQuickItem *>();
    const qreal top = target->mapToItem(inner, QPointF(0, 0)).y();
    const qreal bottom = content->property("contentHeight").toReal() - content->height();
    // Leaves 16 pixels above the target unless the content ends first: a target at 500 in 1200 of
    // content and 800 of view gives 400, not 484. Content shorter than the view would make the
    // upper bound negative, so it is raised to zero, which std::clamp needs.
    content->setProperty("contentY", std::clamp(top - 16, qreal(0), std::max(bottom, qreal(0))));
}
