#pragma once

#include "multipart_upload.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a multipart upload made of one request body.
struct UploadResult {
    MultipartUpload::Failure failure = MultipartUpload::Failure::none;
    std::optional<std::string> language;
    // The stored file part: its size as counted while writing, and its bytes as read back.
    std::optional<std::uint64_t> fileSize;
    std::optional<std::string> fileBytes;

    bool operator==(const UploadResult &) const = default;
};

// Sends one POST with the given Content-Type and body to an in-process libmicrohttpd daemon over
// a socket pair (no network), the body written in pieces of the given sizes (cycled; empty means
// all at once), with the daemon run after each piece. Its request handler drives a
// MultipartUpload as the service does: created with the request head, fed each piece of body
// that arrives, finished when the body has ended. Nothing when the daemon refused the request
// before the handler saw its body.
std::optional<UploadResult> exchangeUpload(std::string_view contentType, std::string_view body,
                                           const std::vector<std::size_t> &pieceSizes,
                                           std::uint64_t maxFileBytes);
