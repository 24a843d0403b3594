#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

// A private temporary file without a name in the file system: only this process can reach it
// (through /proc/self/fd), and it disappears when closed, even if the service is killed.
class UploadFile {
public:
    // Throws std::system_error when no file can be made.
    UploadFile();
    ~UploadFile();
    UploadFile(const UploadFile &) = delete;
    UploadFile &operator=(const UploadFile &) = delete;

    // False when the write fails; `lastError` then says why (no space left, for example).
    bool append(std::string_view bytes);
    std::error_code lastError() const { return m_lastError; }
    std::uint64_t size() const { return m_size; }
    // A path through which the file can be opened again for reading.
    std::string path() const;

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::error_code m_lastError;
};
