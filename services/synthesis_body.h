#pragma once

#include <QByteArray>
#include <QString>

// The UTF-8 JSON body of a synthesis request: an object with exactly "text", "voice" and
// "speed", in that order (which a JSON object type would not keep). Throws FormatError for a
// speed that is not finite.
QByteArray synthesisBody(const QString &text, const QString &voice, double speed);
