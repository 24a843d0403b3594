#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// Gives the focus back as the keyboard gave it when the window is active again. Qt returns the
// focus to the item that had it, but as though the window had moved it there, so a control that
// Tab had reached would come back without its focus ring.
class KeyboardFocusKeeper : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)

public:
    using QObject::QObject;

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

signals:
    void windowChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void windowActiveChanged();

    QPointer<QQuickWindow> m_window;
    // The item the keyboard had focused when the window lost the focus, and how it got there.
    QPointer<QQuickItem> m_item;
    Qt::FocusReason m_reason = Qt::OtherFocusReason;
};
