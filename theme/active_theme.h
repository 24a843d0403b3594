/*
 * Offers QML a single Theme object that holds both application themes and a darkness between them.
 * Writing the darkness is the only way to change its look: the setter refreshes the stored colour
 * scheme and sends one signal that every colour property shares. Text styles, palette, icon family
 * and shapes are constant properties, so bindings to them are not evaluated again when the theme
 * changes.
 */
#pragma once

#include "theme/app_theme.h"
#include "theme/material_palette.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The look the window shows, for every QML item: the colour roles, the per-theme component
// colours, the shapes and the text styles. The frame drives `darkness` from 0 (light theme) to
// 1 (dark theme); every colour follows it, so the whole window changes theme together.
class ActiveTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON

    Q_PROPERTY(double darkness READ darkness WRITE setDarkness NOTIFY darknessChanged)
    Q_PROPERTY(bool isDark READ isDark NOTIFY darknessChanged)

    Q_PROPERTY(ColorScheme colors READ colors NOTIFY darknessChanged)
    Q_PROPERTY(QColor windowBackground READ windowBackground NOTIFY darknessChanged)
    Q_PROPERTY(QColor titleBarBackground READ titleBarBackground NOTIFY darknessChanged)
    Q_PROPERTY(
        QColor scrolledTitleBarBackground READ scrolledTitleBarBackground NOTIFY darknessChanged)
    Q_PROPERTY(QColor cardFill READ cardFill NOTIFY darknessChanged)
    Q_PROPERTY(QColor cardBorder READ cardBorder NOTIFY darknessChanged)
    Q_PROPERTY(QColor fieldFill READ fieldFill NOTIFY darknessChanged)
    Q_PROPERTY(QColor fieldBorder READ fieldBorder NOTIFY darknessChanged)
    Q_PROPERTY(QColor focusedFieldBorder READ focusedFieldBorder NOTIFY darknessChanged)

    Q_PROPERTY(TextTheme text READ text CONSTANT)
    Q_PROPERTY(MaterialPalette palette READ palette CONSTANT)
    Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)

    Q_PROPERTY(int cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(int cardBorderWidth MEMBER cardBorderWidth CONSTANT)
    Q_PROPERTY(int buttonRadius MEMBER buttonRadius CONSTANT)
    Q_PROPERTY(int tileRadius MEMBER tileRadius CONSTANT)
    Q_PROPERTY(int buttonHorizontalPadding MEMBER buttonHorizontalPadding CONSTANT)
    Q_PROPERTY(int buttonVerticalPadding MEMBER buttonVerticalPadding CONSTANT)
    Q_PROPERTY(int fieldRadius MEMBER fieldRadius CONSTANT)
    Q_PROPERTY(int fieldHorizontalInset MEMBER fieldHorizontalInset CONSTANT)
    Q_PROPERTY(int fieldVerticalInset MEMBER fieldVerticalInset CONSTANT)
    Q_PROPERTY(int fieldBorderWidth MEMBER fieldBorderWidth CONSTANT)
    Q_PROPERTY(int focusedFieldBorderWidth MEMBER focusedFieldBorderWidth CONSTANT)

public:
    // The parent defaults to null because the QML engine creates the singleton through a default
    // constructor.
    explicit ActiveTheme(QObject *parent = nullptr);

    double darkness() const { return m_darkness; }
    void setDarkness(double darkness);
    // Flips halfway through the change, so anything that can only be light or dark switches once,
    // at 0.5, while the colours go on blending.
    bool isDark() const { return m_darkness >= 0.5; }

    // Returns the scheme mixed by the last setDarkness, so reading many roles costs no new mixing.
    ColorScheme colors() const { return m_colors; }
    QColor windowBackground() const;
    QColor titleBarBackground() const;
    QColor scrolledTitleBarBackground() const;
    QColor cardFill() const;
    QColor cardBorder() const;
    QColor fieldFill() const;
    QColor fieldBorder() const;
    QColor focusedFieldBorder() const;

    // Reading from the light theme is enough, as both themes point to the same text theme. That is
    // also why the property can be constant.
    TextTheme text() const { return *m_light.text; }
    // A default-constructed palette is returned each time; it doesn't depend on the darkness.
    MaterialPalette palette() const { return {}; }
    QString iconFamily() const;

    // The icon font's ligature for a Material icon name. The installed font has only the filled
    // style, so an "_outlined" name shows its filled glyph.
    Q_INVOKABLE static QString iconLigature(const QString &name);

signals:
    // Sent only when the clamped darkness really changes, and after the colours are ready, so a
    // handler reads matching values.
    void darknessChanged();

private:
    QColor mixed(QColor AppTheme::*member) const;

    // Both themes are built once and never change. They must stay declared above m_colors, because
    // members are initialised in declaration order and the constructor copies m_light's scheme
    // into it.
    const AppTheme m_light = AppTheme::lightTheme();
    const AppTheme m_dark = AppTheme::darkTheme();
    double m_darkness = 0.0;
    // The scheme for the current m_darkness. The two must change together; they start out
    // matching, with darkness 0 and the light scheme.
    ColorScheme m_colors;

    // A MEMBER property needs a data member of this class, so AppTheme's static constants are
    // copied here. Change a value in AppTheme; a new shape needs a constant there, a copy here and
    // a property above.
    int cardRadius = AppTheme::cardRadius;
    int cardBorderWidth = AppTheme::cardBorderWidth;
    int buttonRadius = AppTheme::buttonRadius;
    int tileRadius = AppTheme::tileRadius;
    int buttonHorizontalPadding = AppTheme::buttonHorizontalPadding;
    int buttonVerticalPadding = AppTheme::buttonVerticalPadding;
    int fieldRadius = AppTheme::fieldRadius;
    int fieldHorizontalInset = AppTheme::fieldHorizontalInset;
    int fieldVerticalInset = AppTheme::fieldVerticalInset;
    int fieldBorderWidth = AppTheme::fieldBorderWidth;
    int focusedFieldBorderWidth = AppTheme::focusedFieldBorderWidth;
};
