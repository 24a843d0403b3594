#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// What files dropped on a screen give: the one audio file the file-open dialog would also
// offer, or the message that tells the user why the drop is refused.
struct AudioFileDrop {
    std::optional<QString> path;
    QString refusal;
};

AudioFileDrop audioFileDrop(const QList<QUrl> &urls);
