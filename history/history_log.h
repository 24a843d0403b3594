#pragma once

#include <QLoggingCategory>

// What the history logs: failures no user is shown, such as a file that would not open.
Q_DECLARE_LOGGING_CATEGORY(lcHistory)
