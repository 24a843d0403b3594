#include "host/opengl_driver_loading.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <thread>

// After Qt's headers, whose names Xlib's macros would clash with.
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {
// Joined on destruction, so that a run that ends before its window does not leave it running.
std::jthread &loading() {
    static std::jthread thread;
    return thread;
}

// Asking the display for its GLX configurations has the GL library load the screen's driver and
// set the screen up, which the window's own asking then finds done.
void loadDriver(Display *display) {
    const int attributes[] = {GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                              None};
    int count = 0;
    if (GLXFBConfig *configs =
            glXChooseFBConfig(display, DefaultScreen(display), attributes, &count))
        XFree(configs);
}
} // namespace

void startLoadingOpenGLDriver() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")
        || QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL || loading().joinable())
        return;
    // The application's own connection: Qt has Xlib lock it for every thread, as its render
    // thread draws through it too.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return;
    loading() = std::jthread([display] { loadDriver(display); });
}

void endOpenGLDriverLoading() {
    if (loading().joinable())
        loading().join();
}
