#pragma once

class QQuickView;

namespace Orvalin {
// The library's entry: makes OrvalinApp the root of the host's view at once, waiting for nothing.
void main(QQuickView &view);
} // namespace Orvalin
