/*
 * Defines the logging category under which the screens report failures.
 */
#include "screens/screen_log.h"

Q_LOGGING_CATEGORY(lcScreens, "orvalin.screens")
