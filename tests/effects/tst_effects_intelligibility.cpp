#include "effects/morph_job.h"
#include "services/api_service.h"
#include "speechd_process.h"
#include "task_wait.h"
#include "test_main.h"
#include "word_error_rate.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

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
        // PocketSphinx loses words to any clearly audible repeat or hall (a single 300 ms echo
        // at a fifth of the voice, or a hall at -12 dB, already cost two words here): known
        // faults, kept visible until a recognizer or a setting that follows them makes these
        // pass.
        QTest::addColumn<bool>("knownToFail");
        QTest::newRow("robot") << u"robot"_s << false << false;
        QTest::newRow("echo") << u"echo"_s << true << true;
        QTest::newRow("deep") << u"deep"_s << true << false;
        QTest::newRow("chipmunk") << u"chipmunk"_s << true << false;
        QTest::newRow("reverb") << u"reverb"_s << true << true;
        QTest::newRow("whisper") << u"whisper"_s << false << false;
    }
    void wordsSurviveTheEffect() {
        QFETCH(QString, effect);
        QFETCH(bool, mustBeUnderstood);
        QFETCH(bool, knownToFail);
        const QString morphed = m_files.filePath(u"morph_"_s + effect + u".wav"_s);
        morphFile(m_speech, effect, morphed);
        const QString heard = waitForTask(ApiService::transcribe(morphed, u"en"_s));
        const qsizetype wrong = wordEdits(transcriptWords(m_sentence), transcriptWords(heard));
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
