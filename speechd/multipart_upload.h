#pragma once

#include "upload_file.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct MHD_Connection;
struct MHD_PostProcessor;

// Reads a multipart/form-data body as it arrives, with libmicrohttpd's post processor: the text
// fields are kept, the file part named `filePart` goes straight to a private temporary file.
class MultipartUpload {
public:
    enum class Failure {
        none,
        malformed,
        fieldTooLong,
        tooManyFields,
        duplicateFile,
        fileTooLarge,
        storageFull,
        storageFailed
    };

    // The connection's Content-Type must be multipart/form-data with a boundary; otherwise the
    // upload is malformed from the start. A file part over `maxFileBytes` is not kept.
    MultipartUpload(MHD_Connection *connection, std::string filePart, std::uint64_t maxFileBytes);
    ~MultipartUpload();
    MultipartUpload(const MultipartUpload &) = delete;
    MultipartUpload &operator=(const MultipartUpload &) = delete;

    void feed(std::string_view bytes);
    // Checks that the body ended where the form ends.
    void finish();

    Failure failure() const { return m_failure; }
    // A text field's value; nothing when the form did not have it.
    std::optional<std::string> field(const std::string &name) const;
    // The file part's content; null when the form had no such part.
    std::unique_ptr<UploadFile> takeFile() { return std::move(m_file); }

private:
    struct PostProcessorDeleter {
        void operator()(MHD_PostProcessor *processor) const;
    };
    friend struct PartSink;

    bool receivePart(const char *key, std::uint64_t offset, std::string_view data);
    bool storeFilePart(std::uint64_t offset, std::string_view data);
    bool storageFailure(std::error_code error);

    std::string m_filePart;
    std::uint64_t m_maxFileBytes;
    std::unique_ptr<MHD_PostProcessor, PostProcessorDeleter> m_processor;
    std::string m_fieldName;
    std::string m_fieldValue;
    std::vector<std::pair<std::string, std::string>> m_fields;
    std::unique_ptr<UploadFile> m_file;
    Failure m_failure = Failure::none;
};
