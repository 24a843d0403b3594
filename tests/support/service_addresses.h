#pragma once

// Where the application's client sends its requests, for tests of the client on the wire.

#include "local_http_server.h"
#include "services/api_service.h"

#include <QHostAddress>
#include <QTcpServer>
#include <memory>

// One address for both speech services.
inline void pointBothServicesAt(const QString &baseUrl) {
    ApiService::sttBaseUrl = baseUrl;
    ApiService::ttsBaseUrl = baseUrl;
}

// A scripted server that both speech services are pointed at.
inline std::unique_ptr<LocalHttpServer> serverForBothServices() {
    auto server = std::make_unique<LocalHttpServer>();
    pointBothServicesAt(server->url());
    return server;
}

// An address on this machine where nothing listens: a port just handed out and given back.
inline QString unusedPortUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
}
