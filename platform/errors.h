#pragma once

#include <QString>
#include <stdexcept>

// A failure raised beneath the application (network, file system, decoding, a device). Its text
// reaches the user verbatim after a screen's prefix, so it must read well on its own.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString &text)
        : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// Bytes or text that do not have the expected form (an unparsable URL, malformed UTF-8, not JSON).
class FormatError : public PlatformError {
public:
    using PlatformError::PlatformError;
};

// A value of the wrong kind where a particular kind was expected (a number where text belongs).
class TypeError : public PlatformError {
public:
    using PlatformError::PlatformError;
};

// A value outside the range its reader accepts.
class RangeError : public PlatformError {
public:
    using PlatformError::PlatformError;
};

// The text of any error as the user should see it.
QString errorText(const std::exception &error);
