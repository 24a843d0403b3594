#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

// The platform's dialog for choosing one existing file.
class FileOpenDialog {
public:
    static constexpr const char *interfaceName = "FileOpenDialog";
    virtual ~FileOpenDialog() = default;

    // The chosen file's absolute path, or nothing when the user cancels.
    virtual QCoro::Task<std::optional<QString>> chooseFile(const QStringList &extensions) = 0;
};
