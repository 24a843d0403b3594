#include "app/entry.h"

#include "app/app_router.h"
#include "app/system_appearance.h"
#include "theme/app_theme.h"
#include "theme/icon_font.h"

#include <QDebug>
#include <QGuiApplication>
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

// Sets up the modules the first frame imports on this thread, before the loader's thread needs
// them. Imported there, each module has this thread finish its set-up and waits for it, and this
// thread is then making the window and loading the OpenGL driver: the frame's loading stood
// still for some 20 ms.
void importFirstFrameModules(QQmlEngine &engine) {
    QQmlComponent imports(&engine);
    imports.setData("import QtQuick\nimport QtQuick.Templates\nimport Orvalin\nQtObject {}\n",
                    QUrl());
    if (imports.isError())
        qWarning() << "The first frame's modules were not set up early:" << imports.errors();
}

// Every text item also measures the application's default font as it is laid out. In the theme's
// family that is a face its own text uses; in the desktop's default it was one more face to load
// before the first frame.
void useThemeFamilyAsDefaultFont() {
    QFont font = QGuiApplication::font();
    font.setFamilies({AppTheme::textTheme().bodyMedium.family});
    QGuiApplication::setFont(font);
}

} // namespace

QQmlEngine *Orvalin::newPreloadingEngine() {
    // Registered before the window exists: a font added later makes a window drop its font caches
    // and lay all its text out again on the render thread, holding its first frame back.
    iconFontFamily();
    useThemeFamilyAsDefaultFont();
    auto *engine = new QQmlEngine;
    configure(*engine);
    SystemAppearance::askEarlyFor(*engine);
    importFirstFrameModules(*engine);
    // The components stay with the engine: the types they hold are in use for the whole run.
    for (const QUrl &url : {frameUrl, AppRouter::instance().initialScreen()})
        new QQmlComponent(engine, url, QQmlComponent::Asynchronous, engine);
    return engine;
}

Orvalin::PreparedFrame Orvalin::prepareFrame(QQmlEngine &engine) {
    auto *component = new QQmlComponent(&engine, frameUrl, &engine);
    QObject *root = component->create();
    if (root)
        root->setParent(&engine);
    return {component, root};
}

void Orvalin::main(QQuickView &view) {
    configure(*view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(frameUrl);
}

void Orvalin::main(QQuickView &view, const PreparedFrame &frame) {
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setContent(frameUrl, frame.component, frame.root);
}
