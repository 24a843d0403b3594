#pragma once

#include <QByteArray>
#include <QString>

// Reads a response body as text in the charset its Content-Type header names: a recognised
// charset parameter wins, "application/json" without one is UTF-8, and anything else is
// ISO-8859-1. Decoding is strict: malformed UTF-8, or a byte above 127 under US-ASCII, throws
// FormatError rather than guessing.
QString decodeResponseText(const QByteArray &body, const QByteArray &contentType);
