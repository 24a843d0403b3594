#pragma once

#include <QLoggingCategory>

// Recording and playback, from the controller down to the platform's audio devices.
Q_DECLARE_LOGGING_CATEGORY(lcAudio)
