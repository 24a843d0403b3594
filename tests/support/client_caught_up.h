#pragma once

#include "local_http_server.h"
#include "services/api_service.h"
#include "task_wait.h"

#include <utility>

// Waits until the client has caught up with `server`: asks it for the voices once more, at an
// address of its own that the application never uses, answered `delayMs` later, after any
// answer already on its way, and waits for that answer. By then the server has seen every
// request sent before it and the client has taken in every earlier answer. False when that
// answer never came.
inline bool clientCaughtUp(LocalHttpServer &server, int delayMs = 300) {
    server.answerOnce("/caught-up/api/voices",
                      ScriptedResponse::json(200, R"({"voices":["caught-up"]})").delayed(delayMs));
    // The address is read as the operation starts, so only this one request goes there.
    const QString usual =
        std::exchange(ApiService::ttsBaseUrl, server.url() + QStringLiteral("/caught-up"));
    QCoro::Task<QStringList> voices = ApiService::listVoices();
    ApiService::ttsBaseUrl = usual;
    return waitForTask(std::move(voices)) == QStringList{QStringLiteral("caught-up")};
}
