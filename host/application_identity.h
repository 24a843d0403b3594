#pragma once

// Names the running application to Qt and the desktop: its organisation and application names
// (which place its settings and data) and the desktop entry it belongs to. The main window gives
// it its icon once it has shown its first frame.
void setApplicationIdentity();
