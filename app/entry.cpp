/*
 * Prepares QML engines for the application and shows its frame: newPreloadingEngine() starts
 * loading the frame and the initial screen asynchronously, and main() sets the frame as a view's
 * source, with configure() giving both engines the same locale and import path.
 */
#include "app/entry.h"

#include "app/app_router.h"

#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>

using namespace Qt::StringLiterals;

namespace {

const QUrl frameUrl(u"qrc:/qt/qml/Orvalin/app/Main.qml"_s);

void configure(QQmlEngine &engine) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString modules = u"qrc:/qt/qml"_s;
    // An engine made by newPreloadingEngine() comes through here again if main() gets a view that
    // uses it, so the path is added only when absent.
    if (!engine.importPathList().contains(modules))
        engine.addImportPath(modules);
}

} // namespace

QQmlEngine *Orvalin::newPreloadingEngine() {
    auto *engine = new QQmlEngine;
    configure(*engine);
    // The components stay with the engine: the types they hold are in use for the whole run.
    for (const QUrl &url : {frameUrl, AppRouter::instance().initialScreen()})
        new QQmlComponent(engine, url, QQmlComponent::Asynchronous, engine);
    return engine;
}

void Orvalin::main(QQuickView &view) {
    configure(*view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(frameUrl);
}
