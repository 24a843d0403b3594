#include "raw_http.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

using namespace Qt::StringLiterals;

RawAnswer rawRequest(const QString &url, const QByteArray &method, const QByteArray &contentType,
                     const QByteArray &body) {
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    RawAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.contentType = reply->rawHeader("Content-Type");
    answer.body = reply->readAll();
    reply->deleteLater();
    return answer;
}

bool isErrorBody(const QByteArray &body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject object = document.object();
    const QString message = object.value(u"error"_s).toString();
    return document.isObject() && object.size() == 1 && message.size() > 10
           && message.endsWith(u'.');
}

bool isErrorBody(const RawAnswer &answer) {
    return answer.contentType == "application/json; charset=utf-8" && isErrorBody(answer.body);
}
