/*
 * Defines the `lcTheme` logging category, whose messages Qt's filter rules select by name.
 */
#include "theme_log.h"

Q_LOGGING_CATEGORY(lcTheme, "orvalin.theme")
