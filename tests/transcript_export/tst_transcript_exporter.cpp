/*
 * Runs exportTranscript through a scripted save dialog and calls writeTranscriptFile directly
 * under a file size limit. The dialog is registered as the FileSaveDialog instance, so a test sets
 * the typed name or selected choice first, waits for the export task, then looks at the recorded
 * request and the saved file. The failure tests skip the dialog and check what is left in a
 * temporary directory.
 */
#include "documents_folder.h"
#include "file_size_limit.h"
#include "platform/errors.h"
#include "provided_instance.h"
#include "scripted_save_dialog.h"
#include "task_wait.h"
#include "test_main.h"
#include "transcript_export/transcript_exporter.h"
#include "transcript_export/transcript_writers.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
Transcript timedTranscript() {
    return {u"Go forward ten meters"_s, 3.0, {{0.5, 2.3, u"Go forward ten meters"_s, {}}}};
}

QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Saving an export: where the dialog says, in the format its name says, whole or not at all.
class TestTranscriptExporter : public QObject {
    Q_OBJECT

    std::shared_ptr<ScriptedSaveDialog> m_dialog;

private slots:
    // Qt Test calls this before each test function, so neither a typed name nor a recorded request
    // carries over. Files from the previous test are removed too; otherwise a stale lecture.srt
    // could satisfy a later check.
    void init() {
        m_dialog = std::make_shared<ScriptedSaveDialog>();
        provideInstance<FileSaveDialog>(u"TestFileSaveDialog"_s, m_dialog);
        for (const QString &entry : documentsEntries())
            QFile::remove(QDir(documentsPath()).filePath(entry));
    }

    void aTimedTranscriptOffersEveryFormat() {
        m_dialog->typedName = u"lecture.vtt"_s;
        const std::optional<QString> saved =
            waitForTask(exportTranscript(timedTranscript(), u"/music/lecture.part1.ogg"_s));

        const QList<FileSaveDialog::Choice> choices = m_dialog->requests.constFirst().choices;
        QCOMPARE(choices.size(), 4);
        QCOMPARE(choices.at(1).label, u"SubRip (.srt)"_s);
        QCOMPARE(choices.at(2).label, u"WebVTT (.vtt)"_s);
        // Only the last suffix is replaced and the source folder is dropped:
        // /music/lecture.part1.ogg is suggested as lecture.part1.txt in the documents folder.
        QCOMPARE(m_dialog->requests.constFirst().suggestedPath,
                 QDir(documentsPath()).filePath(u"lecture.part1.txt"_s));
        QCOMPARE(saved, QDir(documentsPath()).filePath(u"lecture.vtt"_s));
        QCOMPARE(contentsOf(*saved), transcriptAsWebVtt(timedTranscript()));
        QCOMPARE(unavailableFormatsNote(timedTranscript()), QString());
    }

    void aSelectedChoiceGivesAnUntypedExtension() {
        m_dialog->typedName = u"lecture"_s;
        // Index 1 is the SubRip choice, so the bare name "lecture" must come back as lecture.srt.
        m_dialog->selectedChoice = 1;
        const std::optional<QString> saved =
            waitForTask(exportTranscript(timedTranscript(), u"lecture.wav"_s));
        QCOMPARE(saved, QDir(documentsPath()).filePath(u"lecture.srt"_s));
        QCOMPARE(contentsOf(*saved), transcriptAsSubRip(timedTranscript()));
    }

    void aFailedWriteLeavesNothing() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"lecture.json"_s);
        FileSizeLimit full(8);
        QVERIFY_THROWS_EXCEPTION(
            PlatformError, writeTranscriptFile(path, TranscriptFormat::Json, timedTranscript()));
        // Hidden entries are listed as well, so a leftover temporary file fails the test just like
        // a partial lecture.json.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void aFailedWriteKeepsTheFileItWouldHaveReplaced() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"lecture.json"_s);
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        {
            // The inner scope ends the limit before the file is read back. The seven bytes of
            // "earlier" were written before it began.
            FileSizeLimit full(8);
            QVERIFY_THROWS_EXCEPTION(
                PlatformError,
                writeTranscriptFile(path, TranscriptFormat::Json, timedTranscript()));
        }
        QCOMPARE(contentsOf(path), QByteArray("earlier"));
    }
};

ORVALIN_TEST_MAIN(TestTranscriptExporter)
#include "tst_transcript_exporter.moc"
