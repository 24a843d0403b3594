#include "theme/keyboard_focus_keeper.h"

#include <QEvent>

namespace {

// The item's own record of how it got the focus; controls and text areas keep one.
constexpr const char *reasonProperty = "focusReason";

bool byKeyboard(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
           || reason == Qt::ShortcutFocusReason;
}

} // namespace

void KeyboardFocusKeeper::setWindow(QQuickWindow *window) {
    if (m_window == window)
        return;
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = window;
    m_item = nullptr;
    if (m_window) {
        m_window->installEventFilter(this);
        connect(m_window, &QWindow::activeChanged, this, &KeyboardFocusKeeper::windowActiveChanged);
    }
    emit windowChanged();
}

bool KeyboardFocusKeeper::eventFilter(QObject *watched, QEvent *event) {
    // Sent before the focus leaves the window, while the item still knows how it got it.
    if (watched == m_window && event->type() == QEvent::FocusAboutToChange) {
        QQuickItem *item = m_window->activeFocusItem();
        const QVariant reason = item ? item->property(reasonProperty) : QVariant();
        m_item = reason.isValid() && byKeyboard(reason.value<Qt::FocusReason>()) ? item : nullptr;
        m_reason = m_item ? reason.value<Qt::FocusReason>() : Qt::OtherFocusReason;
    }
    return false;
}

void KeyboardFocusKeeper::windowActiveChanged() {
    if (!m_window->isActive())
        return;
    QQuickItem *item = std::exchange(m_item, nullptr);
    if (item && item == m_window->activeFocusItem())
        item->setProperty(reasonProperty, QVariant::fromValue(m_reason));
}
