#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Whether the desktop is in a dark appearance, followed while the application runs. The desktop
// tells Qt through the application palette, so a dark window colour means a dark appearance.
class SystemAppearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

public:
    explicit SystemAppearance(QObject *parent = nullptr);
    bool dark() const { return m_dark; }

signals:
    void darkChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool paletteIsDark();
    bool m_dark = paletteIsDark();
};
