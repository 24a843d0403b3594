#pragma once

#include <QCoroTask>
#include <QLoggingCategory>
#include <QString>

// Lets `operation` run on without anyone waiting for it, for actions whose failures nobody is
// shown. A failure goes to `category`'s log as `what` followed by "failed:" and the error's text.
void fireAndLog(QCoro::Task<> operation, const QLoggingCategory &(*category)(), QString what);
