/*
 * Presents a form upload as one random-access device made of three stretches: a head built in
 * memory, the file's bytes and a closing tail. The constructor opens the file and fixes the three
 * lengths; size, seek and readData then work with offsets into that sequence. m_position is the
 * offset of the next byte, and the file's own position is derived from it.
 */
#include "services/multipart_body.h"

#include "platform/errors.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Names and file names go between double quotes in a header line, so line breaks and quotes
// inside them are percent-escaped the way browsers do.
QByteArray quotedName(const QString &name) {
    // The pair \r\n stands first in the pattern so that it counts as one break rather than two.
    static const QRegularExpression lineBreak(u"\r\n|\r|\n"_s);
    QString escaped = name;
    escaped.replace(lineBreak, u"%0D%0A"_s).replace(u'"', u"%22"_s);
    return '"' + escaped.toUtf8() + '"';
}

// An empty value or one beyond ASCII is marked as UTF-8 text explicitly.
bool needsTextHeaders(const QString &value) {
    return value.isEmpty()
           || std::any_of(value.begin(), value.end(), [](QChar c) { return c.unicode() > 0x7f; });
}

} // namespace

MultipartBody::MultipartBody(const QString &fieldName, const QString &fieldValue,
                             const QString &partName, const QString &filePath,
                             const QByteArray &boundary)
    : m_boundary(boundary)
    , m_file(filePath) {
    if (!m_file.open(QIODevice::ReadOnly))
        throw PlatformError(u"Cannot read %1: %2"_s.arg(filePath, m_file.errorString()));
    m_fileSize = m_file.size();

    const QByteArray crlf = "\r\n";
    m_head = "--" + boundary + crlf
             + "content-disposition: form-data; name=" + quotedName(fieldName) + crlf;
    if (needsTextHeaders(fieldValue))
        m_head += "content-type: text/plain; charset=utf-8" + crlf
                  + "content-transfer-encoding: binary" + crlf;
    m_head += crlf + fieldValue.toUtf8() + crlf;
    m_head += "--" + boundary + crlf + "content-type: application/octet-stream" + crlf
              + "content-disposition: form-data; name=" + quotedName(partName)
              + "; filename=" + quotedName(QFileInfo(filePath).fileName()) + crlf + crlf;
    // The leading line break belongs to the delimiter, not to the file's content.
    m_tail = crlf + "--" + boundary + "--" + crlf;

    // Unbuffered keeps QIODevice from reading ahead, so m_position stays in step with the device's
    // own position.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

QByteArray MultipartBody::contentType() const {
    return "multipart/form-data; boundary=" + m_boundary;
}

qint64 MultipartBody::size() const {
    return m_head.size() + m_fileSize + m_tail.size();
}

bool MultipartBody::seek(qint64 position) {
    // The end itself is a valid position, from which a read gives 0 bytes. The base class moves
    // first, so a refusal there leaves m_position unchanged.
    if (position < 0 || position > size() || !QIODevice::seek(position))
        return false;
    m_position = position;
    return true;
}

// One call may cross from head to file to tail. With a head of 200 bytes, a file of 1000 and
// maxSize 500 from position 0, the first step copies 200, the second asks the file for 300, and
// the tail waits for a later call.
qint64 MultipartBody::readData(char *data, qint64 maxSize) {
    qint64 copied = 0;
    const auto copyFrom = [&](const QByteArray &bytes, qint64 offset) {
        const qint64 count = std::min(maxSize - copied, qint64(bytes.size()) - offset);
        if (count > 0) {
            std::memcpy(data + copied, bytes.constData() + offset, size_t(count));
            copied += count;
            m_position += count;
        }
    };

    if (m_position < m_head.size())
        copyFrom(m_head, m_position);

    const qint64 fileEnd = m_head.size() + m_fileSize;
    if (copied < maxSize && m_position >= m_head.size() && m_position < fileEnd) {
        const qint64 fileOffset = m_position - m_head.size();
        const qint64 wanted = std::min(maxSize - copied, fileEnd - m_position);
        // The file is moved only when its position differs, as after a rewind; consecutive reads
        // go on where the last one ended.
        if (m_file.pos() != fileOffset && !m_file.seek(fileOffset)) {
            setErrorString(m_file.errorString());
            return -1;
        }
        const qint64 read = m_file.read(data + copied, wanted);
        // A file that shrank after its size was sent would make the body shorter than its
        // Content-Length, so that is an error rather than a quietly wrong upload.
        if (read <= 0) {
            setErrorString(
                u"The audio file %1 changed while it was being sent"_s.arg(m_file.fileName()));
            return -1;
        }
        copied += read;
        m_position += read;
    }

    // A short file read leaves m_position before fileEnd, so the tail is held back; with an empty
    // file it follows the head directly.
    if (copied < maxSize && m_position >= fileEnd)
        copyFrom(m_tail, m_position - fileEnd);
    return copied;
}
