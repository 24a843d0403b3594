/*
 * Stores an upload in a temporary file without a name, so that its space is freed once it is
 * closed, and offers it to readers through a path made from the descriptor.
 */
#include "upload_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace {

std::string temporaryDirectory() {
    const char *dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

// An unnamed file where the file system supports it, else a named one removed at once.
int openAnonymousFile() {
    const std::string dir = temporaryDirectory();
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    // mkostemp() replaces the X's in place, so unlink() sees the real name.
    std::string pattern = dir + "/orvalin-speechd-XXXXXX";
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(pattern.c_str());
    return fd;
}

} // namespace

UploadFile::UploadFile()
    : m_fd(openAnonymousFile()) {
    if (m_fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot create an upload file");
}

UploadFile::~UploadFile() {
    ::close(m_fd);
}

bool UploadFile::append(std::string_view bytes) {
    while (!bytes.empty()) {
        // write() may take only part: of 10,000 bytes with 4,096 written, 5,904 remain for the
        // next round.
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            m_lastError = std::error_code(errno, std::generic_category());
            return false;
        }
        bytes.remove_prefix(std::size_t(written));
        m_size += std::uint64_t(written);
    }
    return true;
}

// Opening this Linux path starts reading at byte 0, wherever the writes left off. It is valid only
// while this object lives.
std::string UploadFile::path() const {
    return "/proc/self/fd/" + std::to_string(m_fd);
}
