#pragma once

#include "enforced_permissions.h"

#include <QFile>
#include <QString>

// A folder read-only for the test's thread, which is the application's UI thread, and for the
// threads it starts meanwhile, also when the test runs as root; writable again afterwards.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString path)
        : m_path(std::move(path))
        , m_saved(QFile::permissions(m_path)) {
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther);
    }
    ~ReadOnlyFolder() { QFile::setPermissions(m_path, m_saved); }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

private:
    QString m_path;
    QFileDevice::Permissions m_saved;
    EnforcedPermissions m_enforced;
};
