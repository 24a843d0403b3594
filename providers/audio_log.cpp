/*
 * Defines the log category for failures in recording and playback.
 */
#include "providers/audio_log.h"

Q_LOGGING_CATEGORY(lcAudio, "orvalin.audio")
