#pragma once

#include <QByteArray>

// A fresh 70-character multipart boundary: a fixed 19-character prefix of letters and hyphens,
// then 51 characters drawn uniformly from "+_-.", the digits and the ASCII letters.
QByteArray newMultipartBoundary();
