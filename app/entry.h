#pragma once

class QQmlEngine;
class QQuickView;

namespace Orvalin {
// An engine that has begun loading the application's frame and first screen on its loader
// thread, so that the loading goes on while the window that is to show them is made. The caller
// owns it.
QQmlEngine *newPreloadingEngine();

// The library's entry: makes OrvalinApp the root of the host's view at once, waiting for nothing.
// Whatever the view's engine has preloaded is used, not loaded again.
void main(QQuickView &view);
} // namespace Orvalin
