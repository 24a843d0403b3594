#pragma once

#include <QCoroTask>
#include <QUrl>

// Opens a URL the platform's default way (a web page in the default browser).
class UrlOpener {
public:
    static constexpr const char *interfaceName = "UrlOpener";
    virtual ~UrlOpener() = default;

    // Whether the platform could open it; throws PlatformError for a failure it reports.
    virtual QCoro::Task<bool> openUrl(const QUrl &url) = 0;
};
