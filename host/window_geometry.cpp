#include "host/window_geometry.h"

#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QSettings>
#include <QWindow>
#include <optional>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcWindow, "orvalin.window")

namespace {
const QString xKey = u"x"_s;
const QString yKey = u"y"_s;
const QString widthKey = u"width"_s;
const QString heightKey = u"height"_s;
const QString maximizedKey = u"maximized"_s;

QString stateHome() {
    // A relative XDG base directory is to be ignored.
    const QString configured = qEnvironmentVariable("XDG_STATE_HOME");
    return QDir::isAbsolutePath(configured) ? configured : QDir::homePath() + u"/.local/state"_s;
}

std::optional<int> readInt(const QSettings &file, const QString &key) {
    bool ok = false;
    const int value = file.value(key).toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// On Wayland the compositor alone places windows: a position can be neither read nor set.
bool compositorPlacesWindows() {
    return QGuiApplication::platformName().startsWith(u"wayland"_s);
}

// The size the window gets on a screen: the saved one, within what the screen has free.
QSize fittedSize(QSize saved, const QScreen &screen, const QWindow &window) {
    return saved.boundedTo(screen.availableGeometry().size()).expandedTo(window.minimumSize());
}

// The screen showing the middle of the window's top edge, next to where its title bar is
// grabbed; without one the user could not move the window back.
QScreen *screenShowingTopOf(const QRect &saved, const QWindow &window) {
    for (QScreen *screen : QGuiApplication::screens()) {
        const QPoint grip(saved.x() + fittedSize(saved.size(), *screen, window).width() / 2,
                          saved.y());
        if (screen->availableGeometry().contains(grip)) {
            return screen;
        }
    }
    return nullptr;
}
} // namespace

QString WindowGeometry::filePath() {
    return stateHome() + u"/Orvalin/window.ini"_s;
}

void WindowGeometry::restore(QWindow &window) {
    const QSettings file(filePath(), QSettings::IniFormat);
    const std::optional<int> width = readInt(file, widthKey);
    const std::optional<int> height = readInt(file, heightKey);
    if (width > 0 && height > 0) {
        const std::optional<int> x = readInt(file, xKey);
        const std::optional<int> y = readInt(file, yKey);
        const QRect saved(x.value_or(0), y.value_or(0), *width, *height);
        QScreen *screen =
            x && y && !compositorPlacesWindows() ? screenShowingTopOf(saved, window) : nullptr;
        const QSize size = fittedSize(saved.size(), screen ? *screen : *window.screen(), window);
        if (screen) {
            window.setGeometry(QRect(saved.topLeft(), size));
        } else {
            window.resize(size);
        }
    }
    if (file.value(maximizedKey).toBool()) {
        window.setWindowStates(Qt::WindowMaximized);
    }
}

void WindowGeometry::save(const QWindow &window) {
    QSettings file(filePath(), QSettings::IniFormat);
    const bool maximized = window.windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    file.setValue(maximizedKey, maximized);
    if (!maximized) {
        const QRect geometry = window.geometry();
        if (!compositorPlacesWindows()) {
            file.setValue(xKey, geometry.x());
            file.setValue(yKey, geometry.y());
        }
        file.setValue(widthKey, geometry.width());
        file.setValue(heightKey, geometry.height());
    }
    file.sync();
    if (file.status() != QSettings::NoError) {
        qCWarning(lcWindow) << "Could not keep the window's size and position in" << filePath();
    }
}
