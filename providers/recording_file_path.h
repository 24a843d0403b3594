#pragma once

#include <QString>

// The path of a new recording in `directory`: "recording_" + `stampMs` + ".wav". A name that is
// already taken moves on to the next millisecond, so that a new recording never replaces one
// made in the same millisecond.
QString recordingFilePath(const QString &directory, qint64 stampMs);
