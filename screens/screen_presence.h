#pragma once

#include <QPointer>

// Whether the user still sees `screen`: it exists and has not been left. A screen counts as
// left from the moment the user presses Back, although it stays alive while it slides out;
// outcomes arriving after that are dropped.
template<class Screen> bool stillShown(const QPointer<Screen> &screen) {
    return screen && screen->shown();
}
