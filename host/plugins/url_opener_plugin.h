#pragma once

#include "platform/plugin_registry.h"
#include "platform/url_opener.h"

// Opens links with the desktop's default handler (xdg-open on Linux).
class DesktopUrlOpener : public UrlOpener {
public:
    QCoro::Task<bool> openUrl(const QUrl &url) override;
};

struct UrlOpenerPlugin {
    static void registerWith(PluginRegistry::Registrar registrar);
};
