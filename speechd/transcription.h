#pragma once

#include "request.h"
#include "upload_file.h"

// Decodes and recognizes an uploaded recording. A streamed answer reports progress at least
// every half second of work and each segment as it is final; the work stops when the context
// says the answer is no longer wanted.
namespace Transcription {

enum class Answer { plain, streamed };

Reply transcribe(const UploadFile &audio, JobContext &context, Answer answer);

} // namespace Transcription
