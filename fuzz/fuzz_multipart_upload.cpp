// Fuzz entry for the service's multipart form reader, fed through libmicrohttpd as the server
// feeds it. The input's first line is the request's Content-Type; its second line holds decimal
// numbers: the file-size limit, then the sizes of the pieces the body is written in; the rest is
// the body. Checked: the outcome is one of the defined ones, nothing over the limits is kept, the
// stored file holds what was counted, and the pieces do not change the outcome (the same body in
// one piece gives the same result).

#include "fuzz_input.h"
#include "upload_exchange.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// The reader's bound on a text field such as the language.
constexpr std::size_t maxFieldBytes = 1024;
// Small limits, so that inputs of a few KiB reach them.
constexpr std::uint64_t largestFileLimit = 4096;

// A header value cannot hold line breaks or NUL; they would end the head instead.
std::string headerValue(std::string_view text) {
    std::string value;
    for (const char c : text) {
        if (c != '\r' && c != '\n' && c != '\0')
            value += c;
    }
    return value;
}

void checkLimits(const UploadResult &result, std::uint64_t fileLimit) {
    switch (result.failure) {
    case MultipartUpload::Failure::none:
    case MultipartUpload::Failure::malformed:
    case MultipartUpload::Failure::fieldTooLong:
    case MultipartUpload::Failure::tooManyFields:
    case MultipartUpload::Failure::duplicateFile:
    case MultipartUpload::Failure::fileTooLarge:
    case MultipartUpload::Failure::storageFull:
    case MultipartUpload::Failure::storageFailed:
        break;
    default:
        std::abort();
    }
    if (result.language)
        check(result.language->size() <= maxFieldBytes);
    check(result.fileSize.has_value() == result.fileBytes.has_value());
    if (result.fileSize) {
        check(*result.fileSize <= fileLimit);
        check(*result.fileSize == result.fileBytes->size());
    }
    // The temporary folder here takes every write.
    check(result.failure != MultipartUpload::Failure::storageFull);
    check(result.failure != MultipartUpload::Failure::storageFailed);
}

// What the service goes on with: a failed form is answered by its failure alone.
std::optional<UploadResult> served(std::optional<UploadResult> result) {
    if (result && result->failure != MultipartUpload::Failure::none)
        return UploadResult{result->failure, {}, {}, {}};
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view input(reinterpret_cast<const char *>(data), size);
    const std::string contentType = headerValue(takeLine(input));
    std::vector<std::uint64_t> plan = numbers(takeLine(input));
    const std::uint64_t fileLimit =
        plan.empty() ? largestFileLimit : std::min(plan.front(), largestFileLimit);
    std::vector<std::size_t> pieces;
    for (std::size_t i = 1; i < plan.size(); ++i)
        pieces.push_back(std::size_t(plan[i]));

    const auto inPieces = exchangeUpload(contentType, input, pieces, fileLimit);
    if (inPieces)
        checkLimits(*inPieces, fileLimit);
    if (!pieces.empty())
        check(served(inPieces) == served(exchangeUpload(contentType, input, {}, fileLimit)));
    return 0;
}
