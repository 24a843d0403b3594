#include "effects/morph_job.h"
#include "services/api_service.h"
#include "speechd_process.h"
#include "task_wait.h"
#include "test_main.h"
#include "word_error_rate.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The words wrong in what is heard up to where the sentence ends: an effect that rings on repeats
// the last words after the voice has stopped, which a listener hears as the echo and the
// recognizer as more words.
qsizetype wordsWrongBeforeTheTail(const QStringList &sentence, const QStringList &heard) {
    qsizetype least = wordEdits(sentence, {});
    for (qsizetype end = 1; end <= heard.size(); ++end)
        least = std::min(least, wordEdits(sentence, heard.first(end)));
    return least;
}

} // namespace

// Each effect's output of a synthesized sentence, transcribed by the real local speech service:
// the effects that keep the voice's words must keep them recognizable.
class TestEffectsIntelligibility : public QObject {
    Q_OBJECT

    std::unique_ptr<SpeechdProcess> m_service;
    QTemporaryDir m_files;
    QString m_speech;
    const QString m_sentence = u"go forward ten meters"_s;

private slots:
    void initTestCase() {
        m_service = std::make_unique<SpeechdProcess>();
        QVERIFY2(!m_service->url().isEmpty(), m_service->log().constData());
        m_service->serveTheApp();
        // The one voice whose dry sentence this recognizer hears without a fault.
        m_speech = waitForTask(ApiService::synthesize(m_sentence, u"flite-rms"_s, 1.0));
        const QString heard = waitForTask(ApiService::transcribe(m_speech, u"en"_s));
        QVERIFY2(wordEdits(transcriptWords(m_sentence), transcriptWords(heard)) <= 1,
                 qPrintable(u"the dry voice is heard as: "_s + heard));
    }

    void wordsSurviveTheEffect_data() {
        QTest::addColumn<QString>("effect");
        // The robot's one pitch and the whisper's lost voicing are beyond what the recognizer
        // was trained on; what it hears is only reported.
        QTest::addColumn<bool>("mustBeUnderstood");
        // PocketSphinx loses "ten meters" to any hall, from a short one at -6 dB to the large
        // one at its full level: a known fault, kept visible until a recognizer or a setting
        // that follows it makes this pass.
        QTest::addColumn<bool>("knownToFail");
        // Echo and reverb go on after the last word; what they add there is their tail.
        QTest::addColumn<bool>("ringsOn");
        QTest::newRow("robot") << u"robot"_s << false << false << false;
        QTest::newRow("echo") << u"echo"_s << true << false << true;
        QTest::newRow("deep") << u"deep"_s << true << false << false;
        QTest::newRow("chipmunk") << u"chipmunk"_s << true << false << false;
        QTest::newRow("reverb") << u"reverb"_s << true << true << true;
        QTest::newRow("whisper") << u"whisper"_s << false << false << false;
    }
    void wordsSurviveTheEffect() {
        QFETCH(QString, effect);
        QFETCH(bool, mustBeUnderstood);
        QFETCH(bool, knownToFail);
        QFETCH(bool, ringsOn);
        const QString morphed = m_files.filePath(u"morph_"_s + effect + u".wav"_s);
        morphFile(m_speech, effect, morphed);
        const QString heard = waitForTask(ApiService::transcribe(morphed, u"en"_s));
        const QStringList sentence = transcriptWords(m_sentence);
        const qsizetype wrong = ringsOn ? wordsWrongBeforeTheTail(sentence, transcriptWords(heard))
                                        : wordEdits(sentence, transcriptWords(heard));
        qInfo("%s is heard as \"%s\" (%lld words wrong)", qPrintable(effect), qPrintable(heard),
              qlonglong(wrong));
        if (!mustBeUnderstood)
            return;
        if (knownToFail)
            QEXPECT_FAIL("", "the recognizer does not follow this effect yet", Continue);
        QVERIFY2(wrong <= 1, qPrintable(heard));
    }
};

ORVALIN_TEST_MAIN(TestEffectsIntelligibility)
#include "tst_effects_intelligibility.moc"
