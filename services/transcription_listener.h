#pragma once

#include "services/transcript.h"

#include <QtGlobal>
#include <functional>
#include <optional>

// What a running transcription tells its caller as it goes. Any of them may be left empty; none
// may throw, as they are called from within the transfer.
struct TranscriptionListener {
    // Bytes of the request sent so far, of the whole request.
    std::function<void(qint64 sent, qint64 total)> uploaded;
    // Seconds of audio the service has worked through, of the whole (when it knows it).
    std::function<void(double done, std::optional<double> total)> worked;
    // A segment the service has finished, in order.
    std::function<void(const TranscriptSegment &segment)> segmentArrived;
};
