#include "recording_builder.h"
#include "recording_wav.h"
#include "speechd_process.h"
#include "test_main.h"
#include "transcription_upload.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString librivox = u"/usr/share/pocketsphinx/test/data/librivox/"_s;

QStringList librivoxClips() {
    QStringList clips;
    for (const char *id : {"0870", "0880", "0890", "0920", "0930"})
        clips.append(librivox + u"sense_and_sensibility_01_austen_64kb-"_s + QLatin1String(id)
                     + u".wav"_s);
    return clips;
}

} // namespace

// The answer streamed as application/x-ndjson to a client that asks for it, over real HTTP.
class TestSpeechdStream : public QObject {
    Q_OBJECT

    std::unique_ptr<SpeechdProcess> m_service;
    QTemporaryDir m_files;
    QString m_recording;

private slots:
    void initTestCase() {
        m_service = std::make_unique<SpeechdProcess>();
        QVERIFY2(!m_service->url().isEmpty(), m_service->log().constData());
        // About 40 s of read speech with pauses between the clips.
        m_recording = m_files.filePath(u"reading.wav"_s);
        RecordingBuilder recording(m_recording);
        for (const QString &clip : librivoxClips())
            QVERIFY(recording.appendClip(clip) && recording.appendSilence(1.5));
        QVERIFY(recording.finish());
    }

    // Progress only grows and never passes the total, the segments come as they are final, and
    // the last line is the plain answer to the same upload without the segments already sent.
    void streamEndsWithThePlainAnswer() {
        const TranscriptionAnswer plain =
            transcribeFile(m_service->url(), m_recording, TranscriptionUpload::Answer::plain);
        QCOMPARE(plain.status, 200);
        QCOMPARE(plain.contentType, "application/json; charset=utf-8");

        const TranscriptionAnswer streamed =
            transcribeFile(m_service->url(), m_recording, TranscriptionUpload::Answer::streamed);
        QCOMPARE(streamed.status, 200);
        QCOMPARE(streamed.contentType, "application/x-ndjson; charset=utf-8");
        QVERIFY(streamed.body.endsWith('\n'));
        QCOMPARE(streamed.lines.size(), streamed.body.count('\n'));
        QJsonObject plainWithoutSegments = plain.json;
        plainWithoutSegments.remove(u"segments"_s);
        QCOMPARE(streamed.lines.last(), plainWithoutSegments);

        const double duration = plain.json.value(u"duration"_s).toDouble();
        double done = -1;
        QJsonArray segments;
        for (const QJsonObject &line : streamed.lines.first(streamed.lines.size() - 1)) {
            QCOMPARE(line.size(), 1);
            if (line.contains(u"segment"_s)) {
                segments.append(line.value(u"segment"_s));
                continue;
            }
            const QJsonObject progress = line.value(u"progress"_s).toObject();
            QVERIFY2(progress.value(u"done"_s).toDouble() > done,
                     QJsonDocument(line).toJson().constData());
            done = progress.value(u"done"_s).toDouble();
            const double total = progress.value(u"total"_s).toDouble();
            QVERIFY(std::abs(total - duration) < 0.05);
            QVERIFY(done <= total);
        }
        QVERIFY(done > 0);
        QCOMPARE(segments, plain.json.value(u"segments"_s).toArray());
        QVERIFY(segments.size() >= 5);
        // The first progress line comes before the first segment.
        QVERIFY(streamed.lines.first().contains(u"progress"_s));
    }

    // Checks made before the work starts answer as they always have, with their status and a
    // JSON body, whatever the client accepts.
    void checksBeforeTheWorkKeepTheirStatus_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QByteArray>("audio");
        QTest::addColumn<int>("status");
        QTest::newRow("language without a model") << QByteArray("xx") << QByteArray() << 422;
        QTest::newRow("not audio") << QByteArray("en") << QByteArray(4096, 'x') << 415;
    }

    void checksBeforeTheWorkKeepTheirStatus() {
        QFETCH(QByteArray, language);
        QFETCH(QByteArray, audio);
        QFETCH(int, status);
        QString path = m_recording;
        if (!audio.isEmpty()) {
            path = m_files.filePath(u"upload.bin"_s);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(audio) == audio.size());
        }
        TranscriptionUpload upload(m_service->url(), path, TranscriptionUpload::Answer::streamed,
                                   language);
        QVERIFY(upload.waitForEnd());
        QCOMPARE(upload.status(), status);
        QCOMPARE(upload.contentType(), "application/json; charset=utf-8");
        QVERIFY(upload.json().value(u"error"_s).toString().endsWith(u'.'));
    }

    // Audio that breaks half way ends a started stream with an error line: here a chained Ogg
    // file whose second part is sampled below what the service reads.
    void failureAfterTheHeadEndsWithAnErrorLine() {
        const QString readable = m_files.filePath(u"readable.ogg"_s);
        const QString unreadable = m_files.filePath(u"unreadable.ogg"_s);
        if (!convertAudio(m_recording, readable, u"audio/x-raw,rate=16000 ! vorbisenc ! oggmux"_s)
            || !convertAudio(m_recording, unreadable,
                             u"audio/x-raw,rate=4000 ! vorbisenc ! oggmux"_s))
            QSKIP("this machine has no GStreamer Vorbis encoder");
        const QString broken = m_files.filePath(u"broken.ogg"_s);
        QFile first(readable);
        QFile second(unreadable);
        QFile chained(broken);
        QVERIFY(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly)
                && chained.open(QIODevice::WriteOnly));
        chained.write(first.readAll() + second.readAll());
        chained.close();

        const TranscriptionAnswer answer =
            transcribeFile(m_service->url(), broken, TranscriptionUpload::Answer::streamed);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.contentType, "application/x-ndjson; charset=utf-8");
        QVERIFY(answer.lines.size() >= 2);
        QVERIFY(answer.lines.first().contains(u"progress"_s));
        const QJsonObject last = answer.lines.last();
        QCOMPARE(last.size(), 1);
        QVERIFY2(last.value(u"error"_s).toString().endsWith(u'.'), answer.body.constData());
    }
};

ORVALIN_TEST_MAIN(TestSpeechdStream)
#include "tst_speechd_stream.moc"
