#pragma once

class QObject;
class QQmlComponent;
class QQmlEngine;
class QQuickView;

namespace Orvalin {
// An engine that has set up the first frame's modules and begun loading the application's frame
// and first screen on its loader thread, so that the first screen loads while the frame is made
// from it (`prepareFrame`) or while a window is made. The caller owns it.
QQmlEngine *newPreloadingEngine();

// The application's frame with its first screen, made before the window that is to show it.
struct PreparedFrame {
    QQmlComponent *component = nullptr;
    QObject *root = nullptr;
};

// Makes the frame in the engine, waiting for its loading; the engine owns what it makes, until a
// view shows the frame.
PreparedFrame prepareFrame(QQmlEngine &engine);

// The library's entry: makes OrvalinApp the root of the host's view at once, waiting for nothing.
// Whatever the view's engine has preloaded is used, not loaded again.
void main(QQuickView &view);
// The same with the frame made beforehand in the view's engine.
void main(QQuickView &view, const PreparedFrame &frame);
} // namespace Orvalin
