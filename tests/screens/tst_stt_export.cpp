/*
 * Takes a transcript through the whole export, from picking an audio file to the bytes written in
 * the documents folder. showTranscript() brings the screen to the point where exporting is
 * possible, and exportAs() sets the scripted dialog's answer before tapping the button. The
 * outcome is then read from three places: the request the dialog received, the files in the folder
 * and the snackbar text. The folder is shared by the tests, so it is emptied before each one.
 */
#include "documents_folder.h"
#include "file_size_limit.h"
#include "scripted_app.h"
#include "test_main.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// A file that cannot be opened gives the same result as an empty one, so compare against non-empty
// contents to prove that a file exists.
QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList labelsOf(const QList<FileSaveDialog::Choice> &choices) {
    QStringList labels;
    for (const FileSaveDialog::Choice &choice : choices)
        labels.append(choice.label);
    return labels;
}
} // namespace

// Exporting a transcript from the speech-to-text screen, with the service answering only text
// and a scripted save dialog standing in for the desktop's.
class TestSttExport : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedApp> m_app;
    // Lives as long as the test object and keeps the audio file out of the documents folder, whose
    // exact listing the tests compare.
    QTemporaryDir m_files;

    // The audio file is empty; what matters later is its name, since "talk.wav" leads to the
    // suggested export name "talk.txt". The dialog's answer must be set before the upload tap, and
    // each wait lets the previous step finish before its next button is used.
    void showTranscript() {
        const QString audio = m_files.filePath(u"talk.wav"_s);
        QFile file(audio);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(m_app->window->openScreen(u"/stt"_s));
        m_app->dialog->answer = audio;
        m_app->window->tap(u"uploadButton"_s);
        QTRY_VERIFY(m_app->window->isShown(u"transcribeButton"_s));
        m_app->window->tap(u"transcribeButton"_s);
        QTRY_VERIFY(m_app->window->isShown(u"exportButton"_s));
    }
    // No typed name stands for a cancelled dialog, and choice is an index into the offered
    // formats, 0 for text and 1 for JSON. The wait expects exactly one request in total, so a test
    // can call this only once.
    void exportAs(const std::optional<QString> &typedName, int choice = 0) {
        m_app->saveDialog->typedName = typedName;
        m_app->saveDialog->selectedChoice = choice;
        m_app->window->tap(u"exportButton"_s);
        QTRY_COMPARE(m_app->saveDialog->requests.size(), 1);
    }

private slots:
    void init() {
        m_app = std::make_unique<ScriptedApp>();
        for (const QString &entry : documentsEntries())
            QFile::remove(QDir(documentsPath()).filePath(entry));
    }
    void cleanup() { m_app.reset(); }

    void aTranscriptWithoutTimesOffersTextAndJson() {
        showTranscript();
        QVERIFY(m_app->window->text(u"exportLimit"_s).contains(u"This service gave no timings"_s));
        exportAs(std::nullopt);

        const ScriptedSaveDialog::Request request = m_app->saveDialog->requests.constFirst();
        // Without timings only these two formats may be offered, in this order.
        QCOMPARE(labelsOf(request.choices), (QStringList{u"Text (.txt)"_s, u"JSON (.json)"_s}));
        QCOMPARE(request.suggestedPath, QDir(documentsPath()).filePath(u"talk.txt"_s));
    }

    // A typed extension that matches an offered format wins over the selected choice, whatever its
    // case, and the name stays as typed. Otherwise the selected format's extension is appended:
    // "notes" with JSON becomes "notes.json", and "notes.srt" with text becomes "notes.srt.txt".
    void theNameDecidesTheFormat_data() {
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("savedName");
        QTest::addColumn<QByteArray>("contents");

        const QByteArray text = "Hello there\n";
        // The comparison is byte for byte, so the export must use the same indented layout that
        // toJson() gives by default.
        const QByteArray json = QJsonDocument(QJsonObject{{u"text"_s, u"Hello there"_s}}).toJson();
        QTest::newRow("suggested name") << u"talk.txt"_s << 0 << u"talk.txt"_s << text;
        QTest::newRow("no extension, JSON selected") << u"notes"_s << 1 << u"notes.json"_s << json;
        QTest::newRow("JSON typed, Text selected")
            << u"notes.JSON"_s << 0 << u"notes.JSON"_s << json;
        QTest::newRow("text typed, JSON selected") << u"notes.txt"_s << 1 << u"notes.txt"_s << text;
        QTest::newRow("subtitles typed without timings")
            << u"notes.srt"_s << 0 << u"notes.srt.txt"_s << text;
        QTest::newRow("another extension") << u"notes.md"_s << 0 << u"notes.md.txt"_s << text;
    }
    void theNameDecidesTheFormat() {
        QFETCH(QString, typedName);
        QFETCH(int, choice);
        QFETCH(QString, savedName);
        QFETCH(QByteArray, contents);
        showTranscript();

        exportAs(typedName, choice);
        // Comparing the whole listing also proves that no second or temporary file is left beside
        // the export.
        QTRY_COMPARE(documentsEntries(), QStringList{savedName});
        QCOMPARE(contentsOf(QDir(documentsPath()).filePath(savedName)), contents);
        QCOMPARE(m_app->snackbarText(), u"Exported to "_s + savedName);
    }

    void cancellingWritesNothing() {
        showTranscript();
        exportAs(std::nullopt);
        QCOMPARE(documentsEntries(), QStringList());
        QCOMPARE(m_app->snackbarText(), QString());
    }

    void aFullDocumentsFolderFailsAndLeavesNothing() {
        showTranscript();
        {
            // The text export is 12 bytes, "Hello there" and a newline, so a limit of 4 makes the
            // write fail. The block keeps the limit to the export alone.
            FileSizeLimit full(4);
            exportAs(u"talk.txt"_s);
            QTRY_VERIFY(m_app->snackbarText().startsWith(u"Export failed: "_s));
        }
        // The message must carry the system's reason, not just say that the export failed.
        QVERIFY2(m_app->snackbarText().contains(u"File too large"_s),
                 qPrintable(m_app->snackbarText()));
        QCOMPARE(documentsEntries(), QStringList());
    }

    void anExistingFileIsReplacedOnlyWhenConfirmed() {
        showTranscript();
        const QString existing = QDir(documentsPath()).filePath(u"talk.txt"_s);
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
        file.close();

        // The dialog now declines to replace the file, so its old contents must survive.
        m_app->saveDialog->confirmsReplacing = false;
        exportAs(u"talk.txt"_s);
        QCOMPARE(contentsOf(existing), QByteArray("kept"));

        m_app->saveDialog->confirmsReplacing = true;
        // Tapped directly because this is the second request, which exportAs() would not accept;
        // the typed name from the first attempt still applies.
        m_app->window->tap(u"exportButton"_s);
        QTRY_COMPARE(contentsOf(existing), QByteArray("Hello there\n"));
    }

    void controlEOpensTheDialog() {
        showTranscript();
        QTest::keyClick(&m_app->view(), Qt::Key_E, Qt::ControlModifier);
        QTRY_COMPARE(m_app->saveDialog->requests.size(), 1);
    }

    void exportFollowsCopyInTheTabOrder() {
        showTranscript();
        // Focus starts on the copy button, so a single Tab must reach the export button, and Space
        // must then press it as a click would.
        m_app->control(u"copyButton"_s)->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&m_app->view(), Qt::Key_Tab);
        QCOMPARE(m_app->focused(), m_app->control(u"exportButton"_s));
        QTest::keyClick(&m_app->view(), Qt::Key_Space);
        QTRY_COMPARE(m_app->saveDialog->requests.size(), 1);
    }
};

ORVALIN_TEST_MAIN(TestSttExport)
#include "tst_stt_export.moc"
