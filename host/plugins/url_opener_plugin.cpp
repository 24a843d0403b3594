/*
 * Hands a link to the desktop and returns whether Qt could pass it on to a handler.
 */
#include "host/plugins/url_opener_plugin.h"

#include <QDesktopServices>

QCoro::Task<bool> DesktopUrlOpener::openUrl(const QUrl &url) {
    co_return QDesktopServices::openUrl(url);
}

void UrlOpenerPlugin::registerWith(PluginRegistry::Registrar registrar) {
    registrar.provide<UrlOpener>([] { return std::make_shared<DesktopUrlOpener>(); });
}
