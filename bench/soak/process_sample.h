#pragma once

#include <QtGlobal>

// What a running process holds at one moment, read from /proc.
struct ProcessSample {
    qint64 residentKiB = 0;
    int openFiles = 0;

    static ProcessSample of(qint64 pid);
};
