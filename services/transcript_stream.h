#pragma once

#include "services/transcript.h"
#include "services/transcription_listener.h"

#include <QByteArrayView>
#include <optional>

// Reads the lines of a streamed transcription answer: progress and segments go to the listener as
// they come, an error line ends the answer with its sentence, and the last object is the answer
// itself, the same as a plain one.
class TranscriptStream {
public:
    explicit TranscriptStream(TranscriptionListener listener);

    // One line of JSON. Throws PlatformError with the service's sentence for an error line,
    // FormatError or TypeError for a line of another shape.
    void take(QByteArrayView line);
    // The answer once the stream has ended; throws PlatformError when it ended without one.
    Transcript result() const;

private:
    TranscriptionListener m_listener;
    QList<TranscriptSegment> m_segments;
    std::optional<Transcript> m_answer;
};
