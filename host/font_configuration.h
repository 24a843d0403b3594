#pragma once

// Fontconfig reads its configuration and font caches once per process, some milliseconds that
// the first frame's text and icons would otherwise wait for on the UI thread. Started before the
// QApplication, the reading goes on while Qt connects to the display and makes the window.
void startLoadingFontConfiguration();

// Waits for the reading started above, if any, so that Qt's first use of fonts does not read
// the configuration a second time beside it.
void finishLoadingFontConfiguration();
