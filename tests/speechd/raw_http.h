#pragma once

#include <QByteArray>
#include <QString>

// One request through Qt's HTTP client, for what ApiService never sends (other methods and
// paths, broken bodies).
struct RawAnswer {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

RawAnswer rawRequest(const QString &url, const QByteArray &method,
                     const QByteArray &contentType = {}, const QByteArray &body = {});

// Whether `answer` is the service's error shape: JSON {"error": "<sentence>"} in UTF-8.
bool isErrorBody(const RawAnswer &answer);
bool isErrorBody(const QByteArray &body);
