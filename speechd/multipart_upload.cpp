#include "multipart_upload.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <microhttpd.h>
#include <vector>

namespace {

// Form fields are short texts such as a language code, and few: a form of many thousands of
// them would otherwise be kept whole in memory.
constexpr std::size_t maxFieldBytes = 1024;
constexpr std::size_t maxFields = 32;
constexpr std::size_t processorBufferBytes = 64 * 1024;

bool startsWithCaseless(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size()
           && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
                  return std::tolower(static_cast<unsigned char>(a))
                         == std::tolower(static_cast<unsigned char>(b));
              });
}

} // namespace

struct PartSink {
    static MHD_Result receive(void *self, MHD_ValueKind, const char *key, const char *,
                              const char *, const char *, const char *data, std::uint64_t offset,
                              std::size_t size) noexcept {
        auto *upload = static_cast<MultipartUpload *>(self);
        try {
            const bool ok = upload->receivePart(
                key ? key : "", offset, std::string_view(data ? data : "", data ? size : 0));
            return ok ? MHD_YES : MHD_NO;
        } catch (...) {
            // No exception may cross back into libmicrohttpd.
            upload->m_failure = MultipartUpload::Failure::storageFailed;
            return MHD_NO;
        }
    }
};

void MultipartUpload::PostProcessorDeleter::operator()(MHD_PostProcessor *processor) const {
    MHD_destroy_post_processor(processor);
}

MultipartUpload::MultipartUpload(MHD_Connection *connection, std::string filePart,
                                 std::uint64_t maxFileBytes)
    : m_filePart(std::move(filePart))
    , m_maxFileBytes(maxFileBytes) {
    const char *contentType =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_TYPE);
    // The post processor would also take url-encoded forms; this service wants files. Media
    // types are compared without regard to case.
    if (!contentType || !startsWithCaseless(contentType, "multipart/form-data")) {
        m_failure = Failure::malformed;
        return;
    }
    m_processor.reset(
        MHD_create_post_processor(connection, processorBufferBytes, &PartSink::receive, this));
    if (!m_processor)
        m_failure = Failure::malformed;
}

MultipartUpload::~MultipartUpload() = default;

void MultipartUpload::feed(std::string_view bytes) {
    if (m_failure != Failure::none || bytes.empty())
        return;
    if (MHD_post_process(m_processor.get(), bytes.data(), bytes.size()) != MHD_YES
        && m_failure == Failure::none)
        m_failure = Failure::malformed;
}

void MultipartUpload::finish() {
    if (!m_processor)
        return;
    const bool complete = MHD_destroy_post_processor(m_processor.release()) == MHD_YES;
    if (m_failure != Failure::none)
        return;
    if (!complete) {
        m_failure = Failure::malformed;
        return;
    }
    if (!m_fieldName.empty())
        m_fields.emplace_back(std::move(m_fieldName), std::move(m_fieldValue));
}

std::optional<std::string> MultipartUpload::field(const std::string &name) const {
    for (const auto &[fieldName, value] : m_fields) {
        if (fieldName == name)
            return value;
    }
    return std::nullopt;
}

bool MultipartUpload::receivePart(const char *key, std::uint64_t offset, std::string_view data) {
    if (key == m_filePart)
        return storeFilePart(offset, data);
    // A text field arrives in pieces; a new name or offset 0 starts the next one. When a part's
    // head arrives before its value, the post processor announces it with an empty piece at
    // offset 0 and then sends the value from offset 0 again: that continues the same field.
    const bool onlyAnnounced = key == m_fieldName && m_fieldValue.empty();
    if ((offset == 0 && !onlyAnnounced) || key != m_fieldName) {
        if (!m_fieldName.empty())
            m_fields.emplace_back(std::move(m_fieldName), std::move(m_fieldValue));
        if (m_fields.size() >= maxFields) {
            m_failure = Failure::tooManyFields;
            return false;
        }
        m_fieldName = key;
        m_fieldValue.clear();
    }
    if (m_fieldValue.size() + data.size() > maxFieldBytes) {
        m_failure = Failure::fieldTooLong;
        return false;
    }
    m_fieldValue.append(data);
    return true;
}

bool MultipartUpload::storeFilePart(std::uint64_t offset, std::string_view data) {
    if (offset == 0 && m_file && m_file->size() > 0) {
        m_failure = Failure::duplicateFile;
        return false;
    }
    if (!m_file) {
        try {
            m_file = std::make_unique<UploadFile>();
        } catch (const std::system_error &error) {
            return storageFailure(error.code());
        }
    }
    if (m_file->size() + data.size() > m_maxFileBytes) {
        m_failure = Failure::fileTooLarge;
        return false;
    }
    if (!m_file->append(data))
        return storageFailure(m_file->lastError());
    return true;
}

bool MultipartUpload::storageFailure(std::error_code error) {
    const int code = error.value();
    m_failure = code == ENOSPC || code == EDQUOT || code == EFBIG ? Failure::storageFull
                                                                  : Failure::storageFailed;
    // What was written so far is of no use; its space is freed now, not when the client has
    // finished sending.
    m_file.reset();
    return false;
}
