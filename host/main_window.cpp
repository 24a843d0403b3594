#include "host/main_window.h"

#include "app/entry.h"
#include "history/heap_retention.h"
#include "host/application_icon.h"
#include "host/font_configuration.h"
#include "host/opengl_driver_loading.h"
#include "host/register_generated_plugins.h"
#include "host/window_geometry.h"
#include "platform/plugin_registry.h"

#include <QApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

namespace {
// The longest the first frame waits for its theme.
constexpr int themeWaitMillis = 500;
} // namespace

MainWindow::Prepared MainWindow::prepare() {
    // The engine registers the icon font, which needs the font configuration.
    finishLoadingFontConfiguration();
    QQmlEngine *engine = Orvalin::newPreloadingEngine();
    // After the engine has imported its modules, whose libraries would wait for the driver's.
    startLoadingOpenGLDriver();
    // Beside the driver's loading, which the window's making would otherwise wait for first.
    const Orvalin::PreparedFrame frame = Orvalin::prepareFrame(*engine);
    // The window asks the same display next.
    endOpenGLDriverLoading();
    return {engine, frame};
}

MainWindow::MainWindow(QWindow *parent)
    : MainWindow(prepare(), parent) {
}

MainWindow::MainWindow(const Prepared &prepared, QWindow *parent)
    : QQuickView(prepared.engine, parent)
    , m_frame(prepared.frame) {
    // Owned as the view owns an engine it makes itself.
    engine()->setParent(this);
    setTitle(QStringLiteral("Orvalin"));
    // The icon is for the desktop's docks and switchers, not for the window's own content:
    // decoding its nine sizes and handing them to the window system held the first frame back
    // by some 50 ms.
    connect(this, &QQuickWindow::frameSwapped, this, &MainWindow::giveApplicationIcon,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    // After the icon, whose decoding frees memory too.
    connect(
        this, &QQuickWindow::frameSwapped, this,
        [] {
            releaseFreedHeap();
            retainFreedHeapForSearches();
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    resize(420, 820);
    setMinimumSize(QSize(360, 560));
    WindowGeometry::restore(*this);
}

void MainWindow::start() {
    // Starting the application may not change the window's frame.
    const QRect frame = geometry();
    Orvalin::main(*this, m_frame);
    setGeometry(frame);
    RegisterGeneratedPlugins(PluginRegistry::instance());
}

void MainWindow::giveApplicationIcon() {
    // The application's, so that its dialogs have it as well.
    QApplication::setWindowIcon(applicationIcon());
}

void MainWindow::showRestored() {
    m_showPending = true;
    QObject *frame = rootObject();
    const int settled = frame ? frame->metaObject()->indexOfProperty("themeSettled") : -1;
    if (settled < 0 || frame->property("themeSettled").toBool()) {
        showNow();
        return;
    }
    // The event loop goes on meanwhile; a desktop portal that does not answer in time gets the
    // window in the palette's appearance, changed when the answer comes.
    connect(frame, frame->metaObject()->property(settled).notifySignal(), this,
            metaObject()->method(metaObject()->indexOfSlot("showIfThemeSettled()")));
    QTimer::singleShot(themeWaitMillis, this, &MainWindow::showNow);
}

void MainWindow::showIfThemeSettled() {
    if (rootObject()->property("themeSettled").toBool())
        showNow();
}

void MainWindow::showNow() {
    if (m_showPending) {
        m_showPending = false;
        setVisible(true);
    }
}

void MainWindow::closeEvent(QCloseEvent *event) {
    WindowGeometry::save(*this);
    QQuickView::closeEvent(event);
}
