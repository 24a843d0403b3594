#pragma once

#include "app/entry.h"

#include <QQuickView>

// The single main window; its whole content is the application's Qt Quick scene. It comes back
// with the size and position it had when it was last closed.
class MainWindow : public QQuickView {
    Q_OBJECT
public:
    // Made with the application's frame already made, which start() then shows.
    explicit MainWindow(QWindow *parent = nullptr);

    // Makes the application the window's content and registers the desktop's services for it.
    void start();

    // Shows the window in the state it was closed in, maximized or not (show() would make it
    // normal), once the application knows the theme of its first frame or after a short while.
    void showRestored();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void showIfThemeSettled();

private:
    struct Prepared {
        QQmlEngine *engine;
        Orvalin::PreparedFrame frame;
    };
    static Prepared prepare();
    MainWindow(const Prepared &prepared, QWindow *parent);

    void giveApplicationIcon();
    void showNow();

    Orvalin::PreparedFrame m_frame;
    bool m_showPending = false;
};
