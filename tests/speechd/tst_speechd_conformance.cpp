/*
 * Starts one speech service process and tests it over HTTP, partly through the application's
 * ApiService and partly with raw requests whose status and body are checked directly. Qt Test runs
 * initTestCase() first, then the slots in order, and a slot with a matching _data() function once
 * per row. Most slots share the process in m_service, so it must be up and the client pointed at
 * it before any of them runs. Synthesized speech comes back as the path of a WAV file, whose
 * header gives the format and length to compare, or which is sent back to be transcribed.
 */
#include "qml_scene.h"
#include "raw_http.h"
#include "services/api_exception.h"
#include "services/api_service.h"
#include "speechd_process.h"
#include "task_wait.h"
#include "test_main.h"
#include "wav_files.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Length follows from the byte count: 16-bit mono at 16000 Hz has a block of 2 bytes, so 64000
// data bytes are 64000 / 32000 = 2 seconds.
double seconds(const WavHeader &wav) {
    return double(wav.dataSize) / (wav.sampleRate * wav.blockAlign);
}

// A field and a file part as Qt's own multipart writer would send them.
QByteArray multipartBody(const QByteArray &boundary, const QByteArray &language,
                         const QByteArray &audio) {
    // The closing delimiter is what marks the form as complete. With the boundary b0undary,
    // "--b0undary--\r\n" is exactly 14 bytes, which one row below cuts off.
    return "--" + boundary + "\r\ncontent-disposition: form-data; name=\"language\"\r\n\r\n"
           + language + "\r\n--" + boundary
           + "\r\ncontent-type: application/octet-stream\r\n"
             "content-disposition: form-data; name=\"audio\"; filename=\"clip.wav\"\r\n\r\n"
           + audio + "\r\n--" + boundary + "--\r\n";
}

} // namespace

// The application's own client against the real service: every endpoint, every status.
class TestSpeechdConformance : public QObject {
    Q_OBJECT

    std::unique_ptr<SpeechdProcess> m_service;
    // Holds the upload files the tests write and is deleted with its contents when the test object
    // is destroyed.
    QTemporaryDir m_files;

    // Blocks until the client's task is done and returns the path of the WAV file; a failed
    // request leaves as an ApiException.
    QString synthesize(const QString &text, const QString &voice, double speed) {
        return waitForTask(ApiService::synthesize(text, voice, speed));
    }

    // The ApiException a POST raises, or an empty one when it succeeded.
    template<class T> static ApiException failureOf(QCoro::Task<T> task) {
        // Only ApiException counts as the expected failure; any other exception passes through to
        // the caller.
        try {
            waitForTask(std::move(task));
        } catch (const ApiException &error) {
            return error;
        }
        // Reached when the request went through. The empty message then differs from the one the
        // row expects, so an unexpected success fails the test.
        return ApiException({}, {});
    }

private slots:
    // An empty url() is taken as a failed start, and the service's log is shown as the reason. A
    // failure here makes Qt Test skip the remaining tests.
    void initTestCase() {
        m_service = std::make_unique<SpeechdProcess>();
        QVERIFY2(!m_service->url().isEmpty(), m_service->log().constData());
        // The ApiService calls in the tests name no address, so this has to come before the first
        // of them.
        m_service->serveTheApp();
    }

    void healthOfBothServices() {
        QVERIFY(waitForTask(ApiService::checkSttHealth()));
        QVERIFY(waitForTask(ApiService::checkTtsHealth()));
    }

    // What a user sees first: the home screen's banner, probing the real service.
    void homeScreenBannerReadsOnline() {
        QmlScene scene(QUrl(u"qrc:/qt/qml/Orvalin/screens/HomeScreenView.qml"_s));
        QVERIFY2(scene.ok(), qPrintable(scene.errors()));
        // The banner's text changes only once the health probes have answered, so it is read again
        // and again until it matches or QTRY_COMPARE's default five seconds are over.
        QTRY_COMPARE(scene.find(u"statusText"_s)->property("text").toString(),
                     u"STT: Online  •  TTS: Online"_s);
    }

    void voicesListFliteFirstThenEspeak() {
        const QStringList voices = waitForTask(ApiService::listVoices());
        // The order of the first four is fixed, since the "default" voice is the first in the
        // list; later voices are checked only for being there.
        QCOMPARE(voices.mid(0, 4),
                 QStringList({u"flite-slt"_s, u"flite-rms"_s, u"flite-awb"_s, u"flite-kal"_s}));
        QVERIFY(voices.contains(u"espeak-de"_s));
        QVERIFY(voices.contains(u"espeak-fr-fr"_s));
        // A set drops duplicates, so the sizes are equal only if no name occurs twice.
        QCOMPARE(QSet<QString>(voices.begin(), voices.end()).size(), voices.size());
        // The same list every time: clients keep a chosen voice by its name.
        QCOMPARE(waitForTask(ApiService::listVoices()), voices);
    }

    void synthesizeWritesPcmWavAtTheEnginesRate_data() {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<int>("sampleRate");
        // The engines differ in rate, and so does one flite voice from the others, so a single
        // rate written into every header would fail some of these rows.
        QTest::newRow("default is the first voice") << u"default"_s << 16000;
        QTest::newRow("flite-slt") << u"flite-slt"_s << 16000;
        QTest::newRow("flite-rms") << u"flite-rms"_s << 16000;
        QTest::newRow("flite-awb") << u"flite-awb"_s << 16000;
        QTest::newRow("flite-kal") << u"flite-kal"_s << 8000;
        QTest::newRow("espeak-de") << u"espeak-de"_s << 22050;
    }

    void synthesizeWritesPcmWavAtTheEnginesRate() {
        QFETCH(QString, voice);
        QFETCH(int, sampleRate);
        const QString path = synthesize(u"Good morning, this is a test."_s, voice, 1.0);
        const auto wav = readWavHeader(path);
        // Must come before the header is dereferenced: the result is empty when no header could be
        // read.
        QVERIFY(wav);
        // In a WAV header, format 1 is uncompressed PCM.
        QCOMPARE(wav->audioFormat, 1);
        QCOMPARE(wav->channels, 1);
        QCOMPARE(wav->bitsPerSample, 16);
        QCOMPARE(int(wav->sampleRate), sampleRate);
        // The RIFF size leaves out its own 8 bytes of tag and length. With a 44-byte header and
        // 32000 bytes of audio the file has 32044 bytes, the RIFF size is 32036, and the check
        // below gives 44 + 32000 = 32044: the samples run exactly to the end of the file.
        QCOMPARE(wav->riffSize, quint32(wav->fileSize - 8));
        QCOMPARE(qint64(wav->dataOffset + wav->dataSize), wav->fileSize);
        QVERIFY2(seconds(*wav) > 0.8 && seconds(*wav) < 6,
                 qPrintable(QString::number(seconds(*wav))));
    }

    void speedTwoHalvesTheDuration_data() {
        QTest::addColumn<QString>("voice");
        QTest::newRow("flite") << u"flite-slt"_s;
        QTest::newRow("espeak-ng") << u"espeak-en-us"_s;
    }

    void speedTwoHalvesTheDuration() {
        QFETCH(QString, voice);
        const QString text = u"The quick brown fox jumps over the lazy dog near the river bank."_s;
        const double normal = seconds(*readWavHeader(synthesize(text, voice, 1.0)));
        const double fast = seconds(*readWavHeader(synthesize(text, voice, 2.0)));
        const double slow = seconds(*readWavHeader(synthesize(text, voice, 0.5)));
        // Exact halving would give 0.5; the margin allows for pauses that do not scale with the
        // speed. If the sentence takes 4 s at 1.0, it must take between 1.6 and 2.48 s at 2.0, and
        // between 6.4 and 10 s at 0.5.
        QVERIFY2(fast / normal > 0.4 && fast / normal < 0.62,
                 qPrintable(u"%1 s at 1.0, %2 s at 2.0"_s.arg(normal).arg(fast)));
        QVERIFY2(slow / normal > 1.6 && slow / normal < 2.5,
                 qPrintable(u"%1 s at 1.0, %2 s at 0.5"_s.arg(normal).arg(slow)));
    }

    // Every voice either speaks at every accepted speed, its audio's length following the
    // speed, or refuses a speed it cannot do with 400 naming the speeds it can.
    void everyVoiceFollowsTheSpeedOrNamesItsRange() {
        const QStringList voices = waitForTask(ApiService::listVoices());
        QVERIFY(voices.size() > 4);
        // The final full stop is matched apart from the number: "from 0.5 to 2.5." yields 0.5 and
        // 2.5, although the group could also take in a dot.
        static const QRegularExpression range(
            u"speaks at speeds from ([0-9.]+) to ([0-9.]+)\\.$"_s);
        // Hides the member of the same name on purpose of the status: a raw request returns a 400
        // with its body as an ordinary answer, where the client would throw.
        const auto synthesize = [this](const QString &voice, double speed) {
            const QByteArray body =
                QJsonDocument(QJsonObject{{u"text"_s, u"Hello there, how are you today?"_s},
                                          {u"voice"_s, voice},
                                          {u"speed"_s, speed}})
                    .toJson(QJsonDocument::Compact);
            return rawRequest(m_service->url() + u"/api/synthesize"_s, "POST", "application/json",
                              body);
        };
        // readWavHeader() takes a path, so the answer goes through a temporary file. Any failure
        // gives 0.0, which the length checks below reject.
        const auto lengthOf = [](const RawAnswer &answer) {
            const QString path = QDir::temp().filePath(u"orvalin-speed-check.wav"_s);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(answer.body) != answer.body.size())
                return 0.0;
            // Writes out what QFile still buffers; without it the header would be read from an
            // incomplete file.
            file.close();
            const auto wav = readWavHeader(path);
            QFile::remove(path);
            return wav ? seconds(*wav) : 0.0;
        };
        for (const QString &voice : voices) {
            const RawAnswer normal = synthesize(voice, 1.0);
            QVERIFY2(normal.status == 200, qPrintable(voice));
            const double normalLength = lengthOf(normal);
            // Also keeps the division by normalLength further down from dividing by zero.
            QVERIFY(normalLength > 0.3);
            QList<double> speeds{0.25, 0.5, 2.0, 4.0};
            // Goes by index because the body appends to the list: that may move its storage, which
            // would invalidate the iterators of a range-based loop. The size is read afresh each
            // round, so appended speeds are tried too.
            for (qsizetype i = 0; i < speeds.size(); ++i) {
                const double speed = speeds[i];
                const RawAnswer answer = synthesize(voice, speed);
                const QByteArray context = voice.toUtf8() + " at " + QByteArray::number(speed)
                                           + ": " + answer.body.left(200);
                if (answer.status == 400) {
                    const auto match =
                        range.match(QJsonDocument::fromJson(answer.body)[u"error"_s].toString());
                    QVERIFY2(match.hasMatch(), context.constData());
                    const double slowest = match.captured(1).toDouble();
                    const double fastest = match.captured(2).toDouble();
                    // A refusal must lie outside the range it names. With 0.5 to 2.5, a refused
                    // 0.25 adds 0.5 to the list and a refused 4.0 adds 2.5. If 0.5 were then
                    // refused with the same range, this check would fail, so the list cannot keep
                    // growing.
                    QVERIFY2(speed < slowest || speed > fastest, context.constData());
                    // The ends of the range it names are spoken at their speed.
                    speeds.append(speed < slowest ? slowest : fastest);
                    continue;
                }
                QVERIFY2(answer.status == 200, context.constData());
                // Pauses and the voice's own timing keep this from being exact, but a speed
                // clamped to what espeak-ng does (0.46 for 0.25, 2.57 for 4) falls outside.
                const double followed = lengthOf(answer) / normalLength * speed;
                // Ideally 1: 2 s at normal speed and 8 s at 0.25 give 4 × 0.25. Clamping to 0.46
                // gives about 2.17 × 0.25 = 0.54, and clamping 4 to 2.57 gives about 0.39 × 4 =
                // 1.56, both just outside the limits.
                QVERIFY2(followed > 0.55 && followed < 1.45,
                         qPrintable(voice + u" at "_s + QString::number(speed)
                                    + u": length ratio times speed "_s
                                    + QString::number(followed)));
            }
        }
    }

    void transcribeAnswersTheWords() {
        // The service's own speech serves as the recording, so a fault in either synthesis or
        // recognition shows up here.
        const QString path =
            synthesize(u"one two three four five six seven eight nine"_s, u"default"_s, 1.0);
        QCOMPARE(waitForTask(ApiService::transcribe(path, u"en"_s)),
                 u"one two three four five six seven eight nine"_s);
        // Regional forms of English use the same model.
        QCOMPARE(waitForTask(ApiService::transcribe(path, u"en-US"_s)),
                 u"one two three four five six seven eight nine"_s);
    }

    void postFailuresReachTheUserAsJsonErrors_data() {
        QTest::addColumn<QString>("operation");
        // Its meaning depends on the operation: for synthesize a voice name, or the text itself
        // when it is long; for transcribe the content of the upload, with empty standing for a
        // real tone.
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("mentions");
        // One character more than the limit of 20000 that the error has to mention.
        const QString longText = QString(20'001, u'a');
        QTest::newRow("unknown voice")
            << u"synthesize"_s << u"nobody"_s << QString() << u"TTS failed (400)"_s << u"nobody"_s;
        QTest::newRow("text over 20 000 characters")
            << u"synthesize"_s << longText << QString() << u"TTS failed (413)"_s << u"20000"_s;
        QTest::newRow("language without a model") << u"transcribe"_s << QString() << u"de"_s
                                                  << u"STT failed (422)"_s << u"supported: en"_s;
        QTest::newRow("bytes that are not audio")
            << u"transcribe"_s << u"not audio"_s << u"en"_s << u"STT failed (415)"_s << u"decode"_s;
    }

    void postFailuresReachTheUserAsJsonErrors() {
        QFETCH(QString, operation);
        QFETCH(QString, argument);
        QFETCH(QString, language);
        QFETCH(QString, message);
        QFETCH(QString, mentions);
        ApiException error({}, {});
        if (operation == u"synthesize"_s) {
            // Tells the two synthesize rows apart: "nobody" is sent as the voice with a short
            // text, the 20001 letters as the text with the default voice.
            const bool longText = argument.size() > 100;
            error = failureOf(ApiService::synthesize(longText ? argument : u"Hello."_s,
                                                     longText ? u"default"_s : argument, 1.0));
        } else {
            const QString path = m_files.filePath(u"upload.wav"_s);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(argument.isEmpty() ? QByteArray(4096, 0) : argument.toUtf8().repeated(50));
            file.close();
            if (argument.isEmpty()) {
                // Real audio, so that the language is the only thing left to refuse.
                const QString tone = writeToneWav(m_files.filePath(u"tone.wav"_s), 300);
                error = failureOf(ApiService::transcribe(tone, language));
            } else {
                error = failureOf(ApiService::transcribe(path, language));
            }
        }
        QCOMPARE(error.message(), message);
        // The message checked above carries the client's wording and the status; the body is the
        // service's own JSON, which must also name the cause.
        QVERIFY2(isErrorBody(error.body().toUtf8()), qPrintable(error.body()));
        QVERIFY2(error.body().contains(mentions), qPrintable(error.body()));
    }

    void everyOtherRequestGetsItsStatusAndAJsonError_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // The boundary has to be the same as the one in the bodies below, or the form rows would
        // fail for a different reason than the one they name.
        const QByteArray form = "multipart/form-data; boundary=b0undary";
        QTest::newRow("unknown path")
            << u"/api/translate"_s << QByteArray("GET") << QByteArray() << QByteArray() << 404;
        QTest::newRow("root") << u"/"_s << QByteArray("GET") << QByteArray() << QByteArray() << 404;
        // A known path with the wrong method is 405, while a path the service does not have is 404
        // as above.
        QTest::newRow("POST to /health")
            << u"/health"_s << QByteArray("POST") << QByteArray() << QByteArray("x") << 405;
        QTest::newRow("DELETE voices")
            << u"/api/voices"_s << QByteArray("DELETE") << QByteArray() << QByteArray() << 405;
        QTest::newRow("GET synthesize")
            << u"/api/synthesize"_s << QByteArray("GET") << QByteArray() << QByteArray() << 405;
        QTest::newRow("GET transcribe")
            << u"/api/transcribe"_s << QByteArray("GET") << QByteArray() << QByteArray() << 405;
        QTest::newRow("JSON cut short")
            << u"/api/synthesize"_s << QByteArray("POST") << QByteArray("application/json")
            << QByteArray(R"({"text":"Hello","voice":"default","speed":1.)") << 400;
        QTest::newRow("JSON that is an array")
            << u"/api/synthesize"_s << QByteArray("POST") << QByteArray("application/json")
            << QByteArray(R"(["Hello"])") << 400;
        QTest::newRow("text that is a number")
            << u"/api/synthesize"_s << QByteArray("POST") << QByteArray("application/json")
            << QByteArray(R"({"text":5,"voice":"default","speed":1.0})") << 400;
        QTest::newRow("speed that is text")
            << u"/api/synthesize"_s << QByteArray("POST") << QByteArray("application/json")
            << QByteArray(R"({"text":"Hi","voice":"default","speed":"fast"})") << 400;
        QTest::newRow("speed zero")
            << u"/api/synthesize"_s << QByteArray("POST") << QByteArray("application/json")
            << QByteArray(R"({"text":"Hi","voice":"default","speed":0})") << 400;
        // Valid JSON with the right types, so only the blank text can be the cause of the 400.
        QTest::newRow("only spaces")
            << u"/api/synthesize"_s << QByteArray("POST") << QByteArray("application/json")
            << QByteArray(R"({"text":"   ","voice":"default","speed":1.0})") << 400;
        // Removes the 14 bytes of "--b0undary--\r\n", so the body stops after the line break that
        // follows "RIFF".
        QTest::newRow("form without the final boundary")
            << u"/api/transcribe"_s << QByteArray("POST") << form
            << multipartBody("b0undary", "en", "RIFF").chopped(14) << 400;
        // Written out by hand because multipartBody() always includes the language field.
        QTest::newRow("form without language")
            << u"/api/transcribe"_s << QByteArray("POST") << form
            << QByteArray("--b0undary\r\ncontent-disposition: form-data; name=\"audio\"; "
                          "filename=\"a.wav\"\r\n\r\nRIFF\r\n--b0undary--\r\n")
            << 400;
        QTest::newRow("url-encoded form") << u"/api/transcribe"_s << QByteArray("POST")
                                          << QByteArray("application/x-www-form-urlencoded")
                                          << QByteArray("language=en&audio=x") << 400;
    }

    void everyOtherRequestGetsItsStatusAndAJsonError() {
        QFETCH(QString, path);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const RawAnswer answer = rawRequest(m_service->url() + path, method, contentType, body);
        QCOMPARE(answer.status, status);
        QVERIFY2(isErrorBody(answer),
                 QByteArray(answer.contentType + ' ' + answer.body).constData());
    }

    void servesTheSocketSystemdHandsOver() {
        const int listening = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(listening >= 0);
        // Zeroed, so the port is 0 and bind() lets the kernel choose a free one; getsockname()
        // then reads back which.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        QCOMPARE(::bind(listening, reinterpret_cast<sockaddr *>(&address), length), 0);
        // Listening before the service starts means that early connections wait in the queue and
        // are not refused.
        QCOMPARE(::listen(listening, 16), 0);
        QCOMPARE(::getsockname(listening, reinterpret_cast<sockaddr *>(&address), &length), 0);
        // The port is stored in network byte order and has to be converted. The descriptor must
        // stay open until the constructor has handed it over; only then is this process's own copy
        // closed.
        SpeechdProcess activated(listening, ntohs(address.sin_port));
        ::close(listening);
        QVERIFY2(!activated.url().isEmpty(), activated.log().constData());
        const RawAnswer answer = rawRequest(activated.url() + u"/health"_s, "GET");
        QCOMPARE(answer.status, 200);
    }

    void oneLogLinePerRequest() {
        QVERIFY(waitForTask(ApiService::checkTtsHealth()));
        rawRequest(m_service->url() + u"/nowhere"_s, "GET");
        // method, path, status, bytes, milliseconds
        static const QRegularExpression health(u"^GET /health 200 15 \\d+ms$"_s,
                                               QRegularExpression::MultilineOption);
        static const QRegularExpression missing(u"^GET /nowhere 404 \\d+ \\d+ms$"_s,
                                                QRegularExpression::MultilineOption);
        // The log comes from another process and may lag behind the answer, so it is fetched again
        // until the line appears.
        QTRY_VERIFY(health.match(QString::fromUtf8(m_service->log())).hasMatch());
        QTRY_VERIFY(missing.match(QString::fromUtf8(m_service->log())).hasMatch());
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated .moc has to be included
// after it; the slots that Qt Test finds and runs are listed there.
ORVALIN_TEST_MAIN(TestSpeechdConformance)
#include "tst_speechd_conformance.moc"
