/*
 * Runs HTTP requests as coroutines over libcurl, each operation on a transfer handle of its own.
 * The public functions decide what becomes of a 200 body by the AnswerReader they build, then
 * await exchange, which sends the request and follows redirects on that one handle. For each hop
 * configure sets the options, and curl calls readBody and seekBody back for the upload while
 * perform is awaited. Failures leave as exceptions; the final status, whatever its value, comes
 * back in an HttpAnswer.
 */
#include "services/service_http.h"

#include "platform/errors.h"
#include "services/answer_file.h"
#include "services/answer_lines.h"
#include "services/answer_reader.h"
#include "services/cancel_token.h"
#include "services/curl_transfer.h"
#include "services/outgoing_request.h"

#include <QDeadlineTimer>
#include <curl/curl.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int maxRedirects = 5;
// Larger blocks than curl's defaults keep a gigabyte upload or answer from costing many small
// reads and writes.
constexpr long transferBufferSize = 512 * 1024;

using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// "localhost/x" has no scheme and gets the first message; "localhost:8080/x" parses with
// "localhost" as its scheme and gets the second. exchange calls this for the first address only,
// not for redirect targets.
void requireSupportedScheme(const QUrl &url) {
    const QString scheme = url.scheme();
    if (scheme.isEmpty())
        throw PlatformError(
            u"The service address %1 has no scheme such as http://"_s.arg(url.toString()));
    if (scheme != "http"_L1 && scheme != "https"_L1)
        throw PlatformError(
            u"The scheme \"%1\" of %2 is not supported"_s.arg(scheme, url.toString()));
}

// A result of 0 tells curl that the body has ended, so a failed read must not look like one: it
// aborts the transfer, and exchange then throws the device's own error text.
size_t readBody(char *buffer, size_t size, size_t count, void *device) {
    const qint64 read = static_cast<QIODevice *>(device)->read(buffer, qint64(size * count));
    return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

// Curl seeks when it has to send the body again; only offsets from the start are served, as they
// map directly onto the device's position.
int seekBody(void *device, curl_off_t offset, int origin) {
    if (origin != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    return static_cast<QIODevice *>(device)->seek(offset) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

// Sets up the handle for one request; the answer holds the headers curl reads while sending.
HeaderList configure(CURL *easy, const OutgoingRequest &outgoing) {
    curl_easy_setopt(easy, CURLOPT_URL, outgoing.url.constData());
    HeaderList headers(nullptr, &curl_slist_free_all);
    if (!outgoing.accept.isEmpty()) {
        const QByteArray accept = "Accept: " + outgoing.accept;
        // The append returns the list's head, which stays the same pointer once there is an entry.
        // Ownership is released first, or reset would free the very list it is given.
        headers.reset(curl_slist_append(headers.release(), accept.constData()));
    }
    if (outgoing.method == OutgoingRequest::Method::Get) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        // Set even when the list is null: after a redirect the handle still points to the previous
        // hop's list, which was freed at the end of that loop pass.
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
        return headers;
    }
    const QByteArray contentType = outgoing.contentType.name + ": " + outgoing.contentType.value;
    headers.reset(curl_slist_append(headers.release(), contentType.constData()));
    // The body follows the header at once: a server that refuses it closes the connection, and
    // waiting for "100 Continue" would only slow every upload.
    headers.reset(curl_slist_append(headers.release(), "Expect:"));
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &readBody);
    curl_easy_setopt(easy, CURLOPT_READDATA, outgoing.body);
    curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &seekBody);
    curl_easy_setopt(easy, CURLOPT_SEEKDATA, outgoing.body);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(outgoing.body->size()));
    // When a redirect repeats the POST, the device stands where the last upload left it, so it is
    // rewound before each send.
    outgoing.body->reset();
    return headers;
}

// The text belongs to curl and does not outlast the handle, hence the copy; a missing value
// becomes an empty array.
QByteArray infoText(CURL *easy, CURLINFO info) {
    char *text = nullptr;
    curl_easy_getinfo(easy, info, &text);
    return text ? QByteArray(text) : QByteArray();
}

// The operation's first request and the redirects it follows, one after the other on the one
// handle of `transfer`; the final answer's body goes to `reader`. With a deadline, the whole
// chain must end before it.
QCoro::Task<HttpAnswer> exchange(QUrl url, OutgoingRequest outgoing, CurlTransfer &transfer,
                                 AnswerReader &reader,
                                 std::optional<QDeadlineTimer> deadline = std::nullopt) {
    requireSupportedScheme(url);
    outgoing.url = url.toEncoded();
    CURL *easy = transfer.handle();
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, transferBufferSize);
    curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, transferBufferSize);
    reader.attach();
    for (int redirects = 0;; ++redirects) {
        const HeaderList headers = configure(easy, outgoing);
        if (deadline) {
            // Curl counts this timeout per transfer, so each hop gets only what is left: with a
            // limit of 2000 ms and 1500 ms spent, the next has 500. The floor of 1 matters because
            // 0 would mean no timeout at all.
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                             long(std::max<qint64>(1, deadline->remainingTime())));
        }
        reader.restart();
        const CURLcode result = co_await transfer.perform();

        // The checks run from the specific cause to the general one. A cancelled transfer or a
        // failed body read also ends with a curl error code, and testing that code first would
        // hide the real reason.
        if (transfer.cancelled())
            throw OperationCancelled{};
        reader.rethrowFailure();
        if (result == CURLE_ABORTED_BY_CALLBACK && outgoing.body)
            throw PlatformError(outgoing.body->errorString());
        if (reader.tooLarge()) {
            throw PlatformError(u"The answer from %1 is larger than %2 MiB"_s.arg(
                QString::fromUtf8(outgoing.url), QString::number(okBodyLimit >> 20)));
        }
        // A body cut at its limit still makes an answer, so an error code is ignored in that case.
        if (result != CURLE_OK && !reader.cut())
            throw PlatformError(transfer.errorText());

        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        // Curl reports the target as an absolute URL, with a relative Location already resolved. A
        // redirect status without a target is returned as the final answer.
        const QByteArray location = infoText(easy, CURLINFO_REDIRECT_URL);
        if (!isRedirect(status) || location.isEmpty())
            co_return HttpAnswer{int(status),
                                 infoText(easy, CURLINFO_CONTENT_TYPE),
                                 reader.body(),
                                 reader.cut(),
                                 {},
                                 reader.streamed()};
        // The counter holds the redirects already followed: requests go out at 0 to 5, six in all,
        // and a sixth redirect throws.
        if (redirects == maxRedirects) {
            throw PlatformError(u"Too many redirects: more than %1 in a row from %2"_s.arg(
                QString::number(maxRedirects), url.toString()));
        }
        outgoing = redirected(std::move(outgoing), status, location);
    }
}

constexpr AnswerReader::Limits memoryLimits{okBodyLimit, errorBodyLimit};

// Reports the upload's progress each time more of the body has gone out.
struct UploadReport {
    std::function<void(qint64, qint64)> uploaded;
    // No byte count equals -1, so the first report, even of 0 bytes, gets through.
    curl_off_t lastSent = -1;

    // Curl calls this repeatedly, also when nothing has moved: sent values of 0, 0 and 65536 give
    // two reports. A total of 0 means the size is not known yet. Returning anything but 0 would
    // abort the transfer.
    static int progress(void *self, curl_off_t, curl_off_t, curl_off_t total,
                        curl_off_t sent) noexcept {
        auto *report = static_cast<UploadReport *>(self);
        if (sent != report->lastSent && total > 0) {
            report->lastSent = sent;
            report->uploaded(qint64(sent), qint64(total));
        }
        return 0;
    }
};

} // namespace

QUrl serviceUrl(const QString &baseUrl, const QString &path) {
    const QString text = baseUrl + path;
    const QUrl url(text);
    if (!url.isValid())
        throw FormatError(
            u"The service address \"%1\" is not a valid URL: %2"_s.arg(text, url.errorString()));
    return url;
}

QCoro::Task<HttpAnswer> httpGet(QUrl url) {
    CurlTransfer transfer;
    AnswerReader reader(transfer.handle(), AnswerReader::OkBody::Keep, memoryLimits);
    // exchange holds references to both locals, so it is awaited here, which keeps this frame
    // alive until it ends.
    co_return co_await exchange(url, OutgoingRequest{}, transfer, reader);
}

QCoro::Task<HttpAnswer> httpPost(QUrl url, RequestHeader contentType,
                                 std::unique_ptr<QIODevice> body) {
    CurlTransfer transfer;
    AnswerReader reader(transfer.handle(), AnswerReader::OkBody::Keep, memoryLimits);
    // The request only borrows the device; the `body` parameter owns it for the whole exchange,
    // redirects included.
    OutgoingRequest outgoing{
        OutgoingRequest::Method::Post, {}, std::move(contentType), {}, body.get()};
    co_return co_await exchange(url, std::move(outgoing), transfer, reader);
}

QCoro::Task<HttpAnswer> httpPostSavingOk(QUrl url, RequestHeader contentType,
                                         std::unique_ptr<QIODevice> body,
                                         std::function<QString()> target) {
    CurlTransfer transfer;
    // Declared before the reader, which keeps a pointer to it, so it is destroyed after it.
    AnswerFile file(std::move(target));
    AnswerReader reader(transfer.handle(), AnswerReader::OkBody::Save, memoryLimits, &file);
    OutgoingRequest outgoing{
        OutgoingRequest::Method::Post, {}, std::move(contentType), {}, body.get()};
    HttpAnswer answer = co_await exchange(url, std::move(outgoing), transfer, reader);
    // Reached only when the exchange did not throw, so a broken transfer is never committed. For
    // other statuses savedPath stays empty.
    if (answer.status == 200)
        answer.savedPath = file.commit();
    co_return answer;
}

QCoro::Task<HttpAnswer> httpPostStreaming(QUrl url, RequestHeader contentType, QByteArray accept,
                                          std::unique_ptr<QIODevice> body, AnswerLines &lines,
                                          TransferWatch watch) {
    // Curl may report progress until its handle is cleaned up, so the report outlives it.
    UploadReport report{std::move(watch.uploaded)};
    CurlTransfer transfer;
    AnswerReader reader(transfer.handle(), AnswerReader::OkBody::KeepOrLines, memoryLimits, nullptr,
                        &lines);
    if (report.uploaded) {
        curl_easy_setopt(transfer.handle(), CURLOPT_XFERINFOFUNCTION, &UploadReport::progress);
        curl_easy_setopt(transfer.handle(), CURLOPT_XFERINFODATA, &report);
        curl_easy_setopt(transfer.handle(), CURLOPT_NOPROGRESS, 0L);
    }
    // Declared after the transfer and so destroyed before it: the callback refers to the transfer
    // by reference.
    const CancelToken::Hook hook(watch.cancel.get(), [&transfer] { transfer.cancel(); });
    OutgoingRequest outgoing{
        OutgoingRequest::Method::Post, {}, std::move(contentType), std::move(accept), body.get()};
    HttpAnswer answer = co_await exchange(url, std::move(outgoing), transfer, reader);
    if (answer.streamed)
        lines.finish();
    co_return answer;
}

QCoro::Task<bool> answersOkWithin(QUrl url, std::chrono::milliseconds limit) {
    // Started before the handle is set up, so that the setup counts towards the limit too.
    const QDeadlineTimer deadline(limit, Qt::PreciseTimer);
    try {
        CurlTransfer transfer;
        // Only a complete answer counts, so the body is still read to its end, but not kept.
        AnswerReader reader(transfer.handle(), AnswerReader::OkBody::Drop, {});
        const HttpAnswer answer =
            co_await exchange(url, OutgoingRequest{}, transfer, reader, deadline);
        co_return answer.status == 200;
    } catch (const PlatformError &) {
        // A timeout arrives here as well, since exchange turns curl's error code into a
        // PlatformError.
        co_return false;
    }
}
