#include "recording_wav.h"
#include "services/api_service.h"
#include "speech_clips.h"
#include "speechd_process.h"
#include "task_wait.h"
#include "test_main.h"
#include "transcription_upload.h"
#include "word_error_rate.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

using SpeechClips::Clip;
using SpeechClips::testData;
using SpeechClips::toolTranscript;

// The five LibriVox read-speech clips with their transcripts, and "go forward ten meters".
QList<Clip> humanSpeechClips() {
    return SpeechClips::readSpeech() << SpeechClips::command();
}

struct WordTime {
    QString word;
    double start = 0;
    double end = 0;
};

// The words the engine's own tool hears in the original clip with their times, without its
// silence and filler tokens and alternate-pronunciation marks.
QList<WordTime> toolWordTimes(const QString &path) {
    QProcess tool;
    tool.start(u"pocketsphinx_continuous"_s, {u"-infile"_s, path, u"-time"_s, u"yes"_s});
    if (!tool.waitForFinished(300'000))
        return {};
    // "word start end confidence"
    static const QRegularExpression timed(u"^(\\S+) (\\d+\\.\\d+) (\\d+\\.\\d+) \\S+$"_s);
    static const QRegularExpression pronunciation(u"\\(\\d+\\)$"_s);
    QList<WordTime> words;
    for (const QByteArray &line : tool.readAllStandardOutput().split('\n')) {
        const auto match = timed.match(QString::fromUtf8(line));
        if (!match.hasMatch())
            continue;
        QString word = match.captured(1);
        if (word.startsWith(u'<') || word.startsWith(u'['))
            continue;
        word.remove(pronunciation);
        words.append({word, match.captured(2).toDouble(), match.captured(3).toDouble()});
    }
    return words;
}

QList<WordTime> answerWordTimes(const QJsonObject &answer) {
    QList<WordTime> words;
    for (const QJsonValue segment : answer.value(u"segments"_s).toArray()) {
        for (const QJsonValue word : segment[u"words"_s].toArray())
            words.append({word[u"word"_s].toString(), word[u"start"_s].toDouble(),
                          word[u"end"_s].toDouble()});
    }
    return words;
}

// Pairs of indexes of the same word heard at overlapping times, in order: where the two heard
// different words, nothing is paired.
QList<std::pair<qsizetype, qsizetype>> commonWords(const QList<WordTime> &a,
                                                   const QList<WordTime> &b) {
    QList<std::pair<qsizetype, qsizetype>> pairs;
    qsizetype next = 0;
    for (qsizetype j = 0; j < b.size(); ++j) {
        for (qsizetype i = next; i < a.size() && a[i].start <= b[j].end; ++i) {
            if (a[i].word == b[j].word && a[i].end >= b[j].start) {
                pairs.append({i, j});
                next = i + 1;
                break;
            }
        }
    }
    return pairs;
}

QString describe(const QList<WordTime> &words) {
    QStringList parts;
    for (const WordTime &word : words)
        parts.append(u"%1 %2-%3"_s.arg(word.word).arg(word.start).arg(word.end));
    return parts.join(u", "_s);
}

struct ErrorCount {
    qsizetype edits = 0;
    qsizetype words = 0;
    double rate() const { return words ? double(edits) / double(words) : 0.0; }
    void add(const QString &reference, const QString &heard) {
        const QStringList expected = transcriptWords(reference);
        edits += wordEdits(expected, transcriptWords(heard));
        words += expected.size();
    }
};

} // namespace

// Real recordings and real synthesized speech through the app's client and the real service.
class TestSpeechdAccuracy : public QObject {
    Q_OBJECT

    std::unique_ptr<SpeechdProcess> m_service;
    QTemporaryDir m_files;

private slots:
    void initTestCase() {
        m_service = std::make_unique<SpeechdProcess>();
        QVERIFY2(!m_service->url().isEmpty(), m_service->log().constData());
        m_service->serveTheApp();
    }

    // Recordings as the app makes them (44.1 kHz stereo) are heard as well as the engine's own
    // tool hears the original 16 kHz clips: decoding and resampling lose nothing.
    void humanSpeechAsWellAsTheEnginesOwnTool() {
        const QList<Clip> clips = humanSpeechClips();
        QCOMPARE(clips.size(), 6);
        ErrorCount service;
        ErrorCount tool;
        for (const Clip &clip : clips) {
            const QString recording =
                m_files.filePath(QFileInfo(clip.path).completeBaseName() + u".wav"_s);
            QVERIFY2(writeAsRecording(clip.path, recording), qPrintable(clip.path));
            const QString heard = waitForTask(ApiService::transcribe(recording, u"en"_s));
            const QString toolHeard = toolTranscript(clip.path);
            qInfo().noquote() << QFileInfo(clip.path).fileName()
                              << "\n  reference:" << clip.transcript << "\n  service:  " << heard
                              << "\n  tool:     " << toolHeard;
            service.add(clip.transcript, heard);
            tool.add(clip.transcript, toolHeard);
        }
        qInfo("word error rate: service %.3f, pocketsphinx_continuous %.3f (%lld words)",
              service.rate(), tool.rate(), static_cast<long long>(service.words));
        QVERIFY2(tool.words > 0 && tool.rate() < 0.6, "the reference tool did not run properly");
        QVERIFY(std::abs(service.rate() - tool.rate()) <= 0.02);
    }

    // Each word of a recording made by the app lands where the engine's own tool places it in
    // the original clip, and the segments are the transcript's text cut in order.
    void wordTimesMatchTheEnginesOwnTool_data() {
        QTest::addColumn<QString>("clip");
        for (const Clip &clip : humanSpeechClips())
            QTest::newRow(qPrintable(QFileInfo(clip.path).completeBaseName())) << clip.path;
    }

    void wordTimesMatchTheEnginesOwnTool() {
        QFETCH(QString, clip);
        const QString recording = m_files.filePath(u"timed.wav"_s);
        QFile::remove(recording);
        QVERIFY(writeAsRecording(clip, recording));
        const TranscriptionAnswer answer =
            transcribeFile(m_service->url(), recording, TranscriptionUpload::Answer::plain);
        QCOMPARE(answer.status, 200);

        const QList<WordTime> heard = answerWordTimes(answer.json);
        const QList<WordTime> tool = toolWordTimes(clip);
        const QByteArray both =
            "service: " + describe(heard).toUtf8() + "\ntool:    " + describe(tool).toUtf8();
        QVERIFY2(!tool.isEmpty(), "the reference tool did not run properly");
        // Resampling to 44.1 kHz and back may change a word here and there (the word error
        // rates are compared above); every word both heard at the same place has the same times.
        const QList<std::pair<qsizetype, qsizetype>> same = commonWords(heard, tool);
        QVERIFY2(same.size() >= tool.size() * 3 / 4, both.constData());
        constexpr double tolerance = 0.020 + 1e-9;
        for (const auto &[mine, theirs] : same) {
            QVERIFY2(std::abs(heard[mine].start - tool[theirs].start) <= tolerance,
                     both.constData());
            QVERIFY2(std::abs(heard[mine].end - tool[theirs].end) <= tolerance, both.constData());
        }

        QStringList segmentTexts;
        double previousEnd = 0;
        for (const QJsonValue segment : answer.json.value(u"segments"_s).toArray()) {
            segmentTexts.append(segment[u"text"_s].toString());
            const double start = segment[u"start"_s].toDouble();
            QVERIFY(start >= previousEnd);
            QVERIFY(segment[u"end"_s].toDouble() >= start);
            previousEnd = segment[u"end"_s].toDouble();
        }
        QCOMPARE(segmentTexts.join(u' '), answer.json.value(u"text"_s).toString());
        // The clip's length, give or take the resampler's last block.
        const qint64 clipSamples = clip.endsWith(u".raw"_s) ? QFileInfo(clip).size() / 2
                                                            : (QFileInfo(clip).size() - 44) / 2;
        QVERIFY(std::abs(answer.json.value(u"duration"_s).toDouble() - clipSamples / 16000.0)
                < 0.05);
    }

    // The same speech in every container the service promises to read.
    void everyContainerGivesTheSameWords_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("wideband");
        // Telephone-band audio lacks the upper half of what the 16 kHz model listens to: it is
        // decoded and answered, but its words are not expected to survive.
        QTest::newRow("WAV 8 kHz mono")
            << u"digits.wav"_s << u"audio/x-raw,format=S16LE,rate=8000,channels=1 ! wavenc"_s
            << false;
        QTest::newRow("WAV 48 kHz stereo")
            << u"digits.wav"_s << u"audio/x-raw,format=S16LE,rate=48000,channels=2 ! wavenc"_s
            << true;
        QTest::newRow("WAV 32-bit float")
            << u"digits.wav"_s << u"audio/x-raw,format=F32LE,rate=22050,channels=1 ! wavenc"_s
            << true;
        QTest::newRow("FLAC") << u"digits.flac"_s << u"flacenc"_s << true;
        QTest::newRow("Ogg Vorbis") << u"digits.ogg"_s << u"vorbisenc ! oggmux"_s << true;
        QTest::newRow("MP3") << u"digits.mp3"_s << u"lamemp3enc bitrate=128 ! id3v2mux"_s << true;
    }

    void everyContainerGivesTheSameWords() {
        QFETCH(QString, fileName);
        QFETCH(QString, encoding);
        QFETCH(bool, wideband);
        const QString sentence = u"one two three four five six seven eight nine"_s;
        const QString speech = waitForTask(ApiService::synthesize(sentence, u"default"_s, 1.0));
        const QString upload = m_files.filePath(fileName);
        QFile::remove(upload);
        if (!convertAudio(speech, upload, encoding))
            QSKIP("this machine has no GStreamer encoder for the format");
        const QString heard = waitForTask(ApiService::transcribe(upload, u"en"_s));
        if (!wideband)
            return;
        // Lossy codecs may cost a word.
        QVERIFY2(wordEdits(transcriptWords(sentence), transcriptWords(heard)) <= 1,
                 qPrintable(heard));
    }

    void roundTripThroughTheFirstEnglishVoice_data() {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<int>("allowedEdits");
        // Bounds measured with the engines' own tools (flite -voice slt, then
        // pocketsphinx_continuous): the digits come back whole, and in the fox sentence one word
        // of thirteen is misheard. The service must do no worse than its engines.
        QTest::newRow("digits") << u"one two three four five six seven eight nine"_s << 0;
        QTest::newRow("fox")
            << u"The quick brown fox jumps over the lazy dog near the river bank."_s << 1;
    }

    void roundTripThroughTheFirstEnglishVoice() {
        QFETCH(QString, sentence);
        QFETCH(int, allowedEdits);
        const QString voice = waitForTask(ApiService::listVoices()).value(0);
        QCOMPARE(voice, u"flite-slt"_s);
        const QString speech = waitForTask(ApiService::synthesize(sentence, voice, 1.0));
        const QString heard = waitForTask(ApiService::transcribe(speech, u"en"_s));
        qInfo().noquote() << "heard:" << heard;
        QVERIFY2(wordEdits(transcriptWords(sentence), transcriptWords(heard)) <= allowedEdits,
                 qPrintable(heard));
    }
};

ORVALIN_TEST_MAIN(TestSpeechdAccuracy)
#include "tst_speechd_accuracy.moc"
