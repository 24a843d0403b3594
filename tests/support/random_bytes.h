#pragma once

#include <QByteArray>
#include <QRandomGenerator>

// `size` bytes of noise, the same for the same seed on every run.
inline QByteArray randomBytes(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}
