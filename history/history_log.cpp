/*
 * Holds the single definition behind the category declared in the header.
 */
#include "history/history_log.h"

Q_LOGGING_CATEGORY(lcHistory, "orvalin.history")
