#pragma once

#include <QQuickView>
#include <QString>
#include <memory>

class OrvalinApp;
class PreferenceStore;
class QQuickItem;

// The whole application in a real Qt Quick view, started the way the host starts it, for tests
// that look at and click what a user sees. The host's services are registered, except that the
// preference store is the one the test gives.
class AppWindow {
public:
    explicit AppWindow(std::shared_ptr<PreferenceStore> preferences);
    ~AppWindow();

    QQuickView &view() { return *m_view; }
    QQuickItem *frame() const;
    OrvalinApp *app() const;

    // The first item with that object name at or below `root`, or null.
    static QQuickItem *findIn(QQuickItem *root, const QString &objectName);
    // The first item with that object name in the window; a missing one ends the test run
    // with its name rather than a crash on a null item.
    QQuickItem *item(const QString &objectName) const;
    QString text(const QString &objectName) const;
    // What the snackbar shows now; empty when it shows nothing.
    QString snackbarText() const;
    bool isShown(const QString &objectName) const;
    // Scrolls the named item into view and clicks it, as a user would.
    void tap(const QString &objectName);
    // The screen on top of the stack and the stack's depth.
    QQuickItem *currentScreen() const;
    int depth() const;

    // Pushes the route and waits until its screen has settled on top; false if it never does.
    bool openScreen(const QString &path);

    // Returns to the home screen and waits until it has settled; false if it never does.
    bool back();
    // Scrolls the current screen so that the item is in view.
    void scrollIntoView(QQuickItem *item);

    // A left click in the middle of the item, as a user would.
    static void click(QQuickItem *item);
    // A steady drag with the left button along the item's middle line, from one x of the item
    // to another in small moves, letting the event loop run between them.
    static void drag(QQuickItem *item, qreal fromX, qreal toX);

private:
    bool settled(int expectedDepth);

    std::unique_ptr<QQuickView> m_view;
};
