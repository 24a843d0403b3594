#include "host/opengl_driver_loading.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <thread>

// After Qt's headers, whose names Xlib's macros would clash with.
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {
// Joined on destruction, so that a run that ends before its window does not leave it running.
struct Loading {
    std::thread thread;

    ~Loading() { end(); }
    void end() {
        if (thread.joinable())
            thread.join();
    }
};

Loading &loading() {
    static Loading loading;
    return loading;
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
        || QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL
        || loading().thread.joinable())
        return;
    // The application's own connection: Qt has Xlib lock it for every thread, as its render
    // thread draws through it too.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return;
    loading().thread = std::thread([display] { loadDriver(display); });
}

void endOpenGLDriverLoading() {
    loading().end();
}
