#pragma once

#include <QHash>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The route table: six top-level routes, each building a fresh screen. Only the home screen
// pushes, so at most two screens are ever stacked; the frame's stack follows the signals.
class AppRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(QUrl initialScreen READ initialScreen CONSTANT)

public:
    // The one router of the run, created on first use.
    static AppRouter &instance();
    static AppRouter *create(QQmlEngine *, QJSEngine *);

    QString location() const { return m_location; }
    QUrl initialScreen() const;
    // The view that builds the route's screen; empty for an unknown path.
    QUrl screenFor(const QString &path) const;

    Q_INVOKABLE void push(const QString &path);
    Q_INVOKABLE void back();

signals:
    void pushRequested(const QUrl &screen);
    void backRequested();
    void locationChanged();

private:
    AppRouter();

    QHash<QString, QUrl> m_routes;
    QString m_location = QStringLiteral("/");
};
