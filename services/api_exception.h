#pragma once

#include <QString>
#include <stdexcept>

// A service answered a POST with a status other than 200.
class ApiException : public std::runtime_error {
public:
    ApiException(const QString &message, const QString &body)
        : std::runtime_error(textForm(message, body).toStdString())
        , m_message(message)
        , m_body(body) {}

    QString message() const { return m_message; }
    QString body() const { return m_body; }
    // The line feed is there even for an empty body, so the text then ends with it.
    QString toString() const { return textForm(m_message, m_body); }

private:
    static QString textForm(const QString &message, const QString &body) {
        return QStringLiteral("ApiException: ") + message + QLatin1Char('\n') + body;
    }

    QString m_message;
    QString m_body;
};
