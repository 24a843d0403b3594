#include "services/api_service.h"

#include "platform/documents_directory.h"
#include "platform/errors.h"
#include "services/answer_lines.h"
#include "services/api_exception.h"
#include "services/json_shapes.h"
#include "services/multipart_body.h"
#include "services/multipart_boundary.h"
#include "services/response_text.h"
#include "services/service_http.h"
#include "services/synthesis_body.h"
#include "services/transcript_stream.h"

#include <QBuffer>
#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

constexpr std::chrono::seconds healthLimit{5};

QString answerText(const HttpAnswer &answer) {
    return decodeResponseText(answer.body, answer.contentType);
}

// The bytes at the end of `bytes` that start a UTF-8 sequence without finishing it.
qsizetype unfinishedUtf8Tail(const QByteArray &bytes) {
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, bytes.size()); ++back) {
        const auto byte = uchar(bytes.at(bytes.size() - back));
        if ((byte & 0xc0) == 0x80)
            continue; // a continuation byte: the sequence starts further back
        const qsizetype length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// An error body cut at its limit keeps its first part and says that it was cut. The cut may fall
// inside a character, which must not turn the message into a decoding error.
QString errorBodyText(const HttpAnswer &answer) {
    if (!answer.bodyCut)
        return answerText(answer);
    const QByteArray kept = answer.body.chopped(unfinishedUtf8Tail(answer.body));
    return decodeResponseText(kept, answer.contentType)
           + u"\n[cut: the answer was longer than %1 KiB]"_s.arg(errorBodyLimit >> 10);
}

// A body that cannot be read as text raises its format error in place of the ApiException.
[[noreturn]] void throwApiException(const QString &service, const HttpAnswer &answer) {
    const QString body = errorBodyText(answer);
    throw ApiException(u"%1 failed (%2)"_s.arg(service).arg(answer.status), body);
}

QCoro::Task<bool> probeHealth(QString baseUrl) {
    QUrl url;
    try {
        url = serviceUrl(baseUrl, u"/health"_s);
    } catch (const FormatError &) {
        co_return false;
    }
    co_return co_await answersOkWithin(url, healthLimit);
}

QCoro::Task<QStringList> fetchVoices(QString baseUrl) {
    try {
        const QUrl url = serviceUrl(baseUrl, u"/api/voices"_s);
        const HttpAnswer answer = co_await httpGet(url);
        if (answer.status == 200) {
            if (auto voices = voicesFromJson(answerText(answer)))
                co_return *voices;
        }
    } catch (const std::exception &) {
        // Any failure on the way gives the fallback list.
    }
    co_return QStringList{u"default"_s};
}

// A service that knows the streamed answer sends it; any other answers plain JSON as before.
constexpr char transcriptTypes[] = "application/x-ndjson, application/json";

QCoro::Task<std::optional<Transcript>> uploadForTranscript(QString baseUrl, QString audioPath,
                                                           QString language,
                                                           TranscriptionListener listener,
                                                           std::shared_ptr<CancelToken> cancel) {
    const QUrl url = serviceUrl(baseUrl, u"/api/transcribe"_s);
    auto body = std::make_unique<MultipartBody>(u"language"_s, language, u"audio"_s, audioPath,
                                                newMultipartBoundary());
    const RequestHeader contentType{"content-type", body->contentType()};
    TranscriptStream stream(listener);
    AnswerLines lines(okBodyLimit, [&stream, cancel](QByteArrayView line) {
        // A cancel from within a report ends the stream before the next line is told.
        if (cancel && cancel->isCancelled())
            throw OperationCancelled{};
        stream.take(line);
    });
    try {
        // Called apart from the co_await: GCC 12 destroys the temporaries of a co_await
        // expression a second time when the awaited task throws, as a cancel does.
        QCoro::Task<HttpAnswer> posting =
            httpPostStreaming(url, contentType, transcriptTypes, std::move(body), lines,
                              TransferWatch{listener.uploaded, cancel});
        const HttpAnswer answer = co_await std::move(posting);
        if (answer.status != 200)
            throwApiException(u"STT"_s, answer);
        co_return answer.streamed ? stream.result() : transcriptFromJson(answerText(answer));
    } catch (const OperationCancelled &) {
    }
    co_return std::nullopt;
}

// Without a cancel token the answer is always there.
QCoro::Task<QString> textOf(QCoro::Task<std::optional<Transcript>> running) {
    const std::optional<Transcript> transcript = co_await std::move(running);
    co_return transcript->text;
}

QCoro::Task<QString> requestSpeech(QString baseUrl, QString text, QString voice, double speed) {
    const QUrl url = serviceUrl(baseUrl, u"/api/synthesize"_s);
    auto body = std::make_unique<QBuffer>();
    body->setData(synthesisBody(text, voice, speed));
    body->open(QIODevice::ReadOnly);
    const RequestHeader contentType{"Content-Type", "application/json"};
    // Found once the 200 answer begins, so that its body can go straight to disk.
    std::function<QString()> target = []() -> QString {
        const QString directory = documentsDirectory();
        return directory + u"/tts_"_s + QString::number(millisecondStamp()) + u".wav"_s;
    };
    const HttpAnswer answer =
        co_await httpPostSavingOk(url, contentType, std::move(body), std::move(target));
    if (answer.status != 200)
        throwApiException(u"TTS"_s, answer);
    co_return answer.savedPath;
}

} // namespace

QCoro::Task<bool> ApiService::checkSttHealth() {
    return probeHealth(sttBaseUrl);
}

QCoro::Task<bool> ApiService::checkTtsHealth() {
    return probeHealth(ttsBaseUrl);
}

QCoro::Task<QStringList> ApiService::listVoices() {
    return fetchVoices(ttsBaseUrl);
}

// The public operations copy their arguments into the coroutines, so a caller's temporaries may
// go away while a request is running.
QCoro::Task<QString> ApiService::transcribe(const QString &audioPath, const QString &language) {
    return textOf(uploadForTranscript(sttBaseUrl, audioPath, language, {}, {}));
}

QCoro::Task<std::optional<Transcript>>
ApiService::transcribeTimed(const QString &audioPath, const QString &language,
                            TranscriptionListener listener, std::shared_ptr<CancelToken> cancel) {
    return uploadForTranscript(sttBaseUrl, audioPath, language, std::move(listener),
                               std::move(cancel));
}

QCoro::Task<QString> ApiService::synthesize(const QString &text, const QString &voice,
                                            double speed) {
    return requestSpeech(ttsBaseUrl, text, voice, speed);
}
