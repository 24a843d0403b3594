#pragma once

#include <QIcon>

// The application's own icon in every size rendered at build time, for the window and the
// application switcher.
QIcon applicationIcon();
