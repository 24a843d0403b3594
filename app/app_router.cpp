/*
 * Maps route paths to the QML views that show them and tracks which route is current. push()
 * leaves home for another route and back() returns there; each one updates the location, then
 * emits the request that moves the screen stack, then the change notice. C++ and QML share one
 * static router.
 */
#include "app/app_router.h"

#include <QLoggingCategory>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcRouter, "orvalin.app")

namespace {
const QString homePath = QStringLiteral("/");

QUrl view(const char *fileName) {
    return QUrl(QStringLiteral("qrc:/qt/qml/Orvalin/screens/") + QLatin1String(fileName));
}
} // namespace

AppRouter::AppRouter()
    : m_routes{
        {homePath, view("HomeScreenView.qml")},
        {QStringLiteral("/stt"), view("SttScreenView.qml")},
        {QStringLiteral("/tts"), view("TtsScreenView.qml")},
        {QStringLiteral("/voice-morph"), view("VoiceMorphScreenView.qml")},
        {QStringLiteral("/settings"), view("SettingsScreenView.qml")},
        {QStringLiteral("/history"), view("HistoryScreenView.qml")},
    } {
}

AppRouter &AppRouter::instance() {
    static AppRouter router;
    return router;
}

AppRouter *AppRouter::create(QQmlEngine *, QJSEngine *) {
    // The router is a function-local static, so the QML engine must not delete it when the engine
    // goes away.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

QUrl AppRouter::initialScreen() const {
    return screenFor(homePath);
}

QUrl AppRouter::screenFor(const QString &path) const {
    return m_routes.value(path);
}

void AppRouter::push(const QString &path) {
    const QUrl screen = screenFor(path);
    // screenFor() gives an empty URL for an unknown path. Home is refused too, since back() is the
    // way there.
    if (screen.isEmpty() || path == homePath) {
        qCWarning(lcRouter) << "No screen to push for" << path;
        return;
    }
    // A second push before the first screen is shown (a double click) must not stack a third.
    if (m_location != homePath)
        return;
    // Set before the signals, so a push() made by one of their handlers already returns early.
    m_location = path;
    emit pushRequested(screen);
    emit locationChanged();
}

void AppRouter::back() {
    if (m_location == homePath)
        return;
    m_location = homePath;
    emit backRequested();
    emit locationChanged();
}
