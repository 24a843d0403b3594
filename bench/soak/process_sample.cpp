/*
 * Reads a process's memory and descriptor count from /proc; a figure that cannot be read comes out
 * as 0, not as an error.
 */
#include "process_sample.h"

#include <QDir>
#include <QFile>

ProcessSample ProcessSample::of(qint64 pid) {
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    ProcessSample sample;
    QFile status(proc + QStringLiteral("/status"));
    if (status.open(QIODevice::ReadOnly)) {
        // "VmRSS:   5120 kB" yields 5120.
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                sample.residentKiB = line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    // Descriptors for sockets and pipes are links to no real path, which entryList omits without
    // QDir::System.
    sample.openFiles = int(QDir(proc + QStringLiteral("/fd"))
                               .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                               .size());
    return sample;
}
