#pragma once

#include "platform/url_opener.h"

#include <QList>
#include <QUrl>

// A URL opener that only records what it was asked to open.
class RecordingUrlOpener : public UrlOpener {
public:
    QList<QUrl> opened;
    QCoro::Task<bool> openUrl(const QUrl &url) override {
        opened.append(url);
        co_return true;
    }
};
