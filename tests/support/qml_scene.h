#pragma once

// QmlScene: real QML, with the application's module importable, shown in a real window (the
// offscreen platform in tests), so that a test can find items by objectName, click, type and
// read what a user would see.
//
//     QmlScene scene(QByteArrayLiteral("import Orvalin\nCard { objectName: \"card\" }"));
//     QVERIFY2(scene.ok(), qPrintable(scene.errors()));
//     QQuickItem *card = scene.find("card");
//
// Header-only so that any test can use it without changing the support library.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

class QmlScene {
public:
    explicit QmlScene(const QByteArray &qml, QSize size = {420, 820}) {
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_component.setData(qml, QUrl(QStringLiteral("qrc:/qt/qml/Orvalin/tests/Scene.qml")));
        show(size);
    }

    explicit QmlScene(const QUrl &file, QSize size = {420, 820}) {
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_component.loadUrl(file);
        show(size);
    }

    bool ok() const { return m_root != nullptr && m_exposed; }
    QString errors() const { return m_component.errorString(); }
    QQuickItem *root() const { return m_root.get(); }
    QQuickWindow &window() { return m_window; }
    QQmlEngine &engine() { return m_engine; }

    template<class T = QQuickItem> T *find(const QString &objectName) const {
        return m_root ? m_root->findChild<T *>(objectName) : nullptr;
    }

    // The centre of an item in window coordinates, for QTest mouse functions.
    static QPoint centreOf(const QQuickItem *item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    void click(const QQuickItem *item) {
        QTest::mouseClick(&m_window, Qt::LeftButton, Qt::NoModifier, centreOf(item));
    }

private:
    void show(QSize size) {
        m_window.resize(size);
        m_root.reset(qobject_cast<QQuickItem *>(m_component.create()));
        if (!m_root)
            return;
        m_root->setParentItem(m_window.contentItem());
        m_root->setSize(size);
        m_window.show();
        m_exposed = QTest::qWaitForWindowExposed(&m_window);
    }

    QQmlEngine m_engine;
    QQmlComponent m_component{&m_engine};
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_root;
    bool m_exposed = false;
};
