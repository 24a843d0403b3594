#pragma once

#include <QString>

// The recording last started in the documents folder; empty when there is none.
QString newestRecording();

// How a recording ended: as asked, with whole frames only, or by a failed write, after which
// part of one frame may follow them.
enum class RecordingEnd { AsAsked, ByAFailedWrite };

// The recording is a complete WAV: 44 100 Hz, 2-channel, 16-bit, its header's sizes match the
// whole frames it holds, and libsndfile, a reader independent of our header code, reads that
// many frames. Fails the running test otherwise.
void verifyCompleteRecording(const QString &path, RecordingEnd end = RecordingEnd::AsAsked);
