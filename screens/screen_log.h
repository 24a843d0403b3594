#pragma once

#include <QLoggingCategory>

// What the screens log: failures no user sees, such as a link that would not open.
Q_DECLARE_LOGGING_CATEGORY(lcScreens)
