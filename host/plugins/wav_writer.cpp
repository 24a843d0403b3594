/*
 * Turns a stream of raw 16-bit samples into a WAV file through libsndfile. Construction creates
 * the file, writes are cut into whole frames with the remainder kept for the next one, and
 * finish() closes the file and reports a failure to do so, which the destructor does not. After a
 * failed write or finish() the object accepts no more data.
 */
#include "host/plugins/wav_writer.h"

#include "platform/errors.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
QString systemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

WavWriter::WavWriter(const QString &path, int sampleRate, int channels, QObject *parent)
    : QIODevice(parent)
    , m_path(path)
    , m_frameBytes(qint64(channels) * qint64(sizeof(short))) {
    // Exclusive creation: a recording never replaces a file that is already there.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0)
        throw PlatformError(u"Cannot create " + path + u": " + systemErrorText(errno));

    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // SF_TRUE hands the descriptor over, so sf_close closes it as well.
    m_file = sf_open_fd(descriptor, SFM_WRITE, &info, SF_TRUE);
    if (!m_file) {
        const QString reason = QString::fromUtf8(sf_strerror(nullptr));
        ::unlink(QFile::encodeName(path).constData());
        throw PlatformError(u"Cannot write a WAV file at " + path + u": " + reason);
    }
    sf_command(m_file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

WavWriter::~WavWriter() {
    if (m_file)
        sf_close(m_file);
}

void WavWriter::finish() {
    if (!m_file)
        return;
    QIODevice::close();
    const int result = sf_close(m_file);
    // Cleared before the throw, so neither the destructor nor a second finish() closes the file
    // again.
    m_file = nullptr;
    if (result != 0)
        throw PlatformError(u"Cannot complete " + m_path + u": "
                            + QString::fromUtf8(sf_error_number(result)));
}

qint64 WavWriter::readData(char *, qint64) {
    return -1;
}

qint64 WavWriter::writeData(const char *data, qint64 size) {
    if (!m_file || m_failed)
        return -1;
    m_partialFrame.append(data, size);
    // In stereo a frame is 4 bytes: of 10 pending bytes, 8 are written now and 2 wait for the next
    // write.
    const qint64 whole = m_partialFrame.size() - m_partialFrame.size() % m_frameBytes;
    // The bytes are already held, so the caller is told that all were taken.
    if (whole == 0)
        return size;
    // Copied into shorts so libsndfile writes the samples little-endian whatever this machine is.
    m_samples.resize(size_t(whole) / sizeof(short));
    std::memcpy(m_samples.data(), m_partialFrame.constData(), size_t(whole));
    // A successful call need not reset errno, so it is cleared to tell this write's cause from an
    // older one.
    errno = 0;
    const sf_count_t written =
        sf_write_short(m_file, m_samples.data(), sf_count_t(m_samples.size()));
    const int writeError = errno;
    m_partialFrame.remove(0, whole);
    if (written != sf_count_t(m_samples.size())) {
        // The system's own words name the cause best ("No space left on device").
        const QString reason =
            writeError != 0 ? systemErrorText(writeError) : QString::fromUtf8(sf_strerror(m_file));
        m_failed = true;
        setErrorString(reason);
        emit writeFailed(reason);
        return -1;
    }
    return size;
}
