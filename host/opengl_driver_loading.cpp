#include "host/opengl_driver_loading.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <thread>

// After Qt's headers, whose names Xlib's macros would clash with.
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {
struct Loading {
    std::thread thread;
    Display *display = nullptr;

    ~Loading() { end(); }
    void end() {
        if (thread.joinable())
            thread.join();
        if (display)
            XCloseDisplay(display);
        display = nullptr;
    }
};

Loading &loading() {
    static Loading loading;
    return loading;
}

// Asking the display for its GLX configurations has the GL library load the screen's driver.
void loadDriver(Display *&display) {
    display = XOpenDisplay(nullptr);
    if (!display)
        return;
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
    Loading &state = loading();
    state.thread = std::thread([&state] { loadDriver(state.display); });
}

void endOpenGLDriverLoading() {
    loading().end();
}
