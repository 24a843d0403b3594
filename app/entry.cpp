#include "app/entry.h"

#include <QLocale>
#include <QQmlEngine>
#include <QQuickView>

void Orvalin::main(QQuickView &view) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Orvalin/app/Main.qml")));
}
