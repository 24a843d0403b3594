#pragma once

#include "app/appearance_portal.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Whether the desktop is in a dark appearance, followed while the application runs. The desktop
// portal's light or dark preference decides; without one (no portal, or no preference stated)
// the application palette does, a dark window colour meaning a dark appearance.
class SystemAppearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(bool settled READ settled NOTIFY settledChanged)

public:
    // Asks the portal on the session bus. The parent has no default: QML makes a singleton with
    // a default constructor when there is one, and would never call create().
    explicit SystemAppearance(QObject *parent);
    explicit SystemAppearance(const QDBusConnection &bus, QObject *parent = nullptr);

    // Asks the portal for the engine now, so that its answer comes while the engine loads the
    // first frame instead of after the frame's creation has come to the theme.
    static void askEarlyFor(QQmlEngine &engine);
    // The engine's instance: the one asked early for it, or else a new one.
    static SystemAppearance *create(QQmlEngine *engine, QJSEngine *);

    bool dark() const { return m_dark; }
    // Whether the desktop's preference is known: the portal has answered, or there is none.
    bool settled() const { return m_portal.hasAnswered(); }

signals:
    void darkChanged();
    void settledChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    bool isDark() const;
    void update();

    AppearancePortal m_portal;
    bool m_dark = isDark();
};
