/*
 * Drives the host's save dialog the way a user would and checks the answer it gives back. A test
 * calls chooseSavePath(), which hands back a task at once, then finds the dialog among the
 * application's top-level widgets, fills it in and waits for the task. The main window made in
 * init() must be up before that, since the dialog is expected to attach itself to it. The
 * temporary folder is shared by the tests, and only the replacement test puts a file there.
 */
#include "host/plugins/file_save_dialog_plugin.h"
#include "test_main.h"

#include <QCoroTask>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QQuickView>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// Closed dialogs may still exist as widgets until they are deleted, so only visible ones count.
template<class Dialog> QList<Dialog *> shown() {
    QList<Dialog *> found;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<Dialog *>(widget); dialog && dialog->isVisible())
            found.append(dialog);
    return found;
}

// Waits until exactly one such dialog is visible; with none, or with two at once, it times out and
// gives null, so callers check the result before using it.
template<class Dialog> Dialog *theOne() {
    if (!QTest::qWaitFor([] { return shown<Dialog>().size() == 1; }))
        return nullptr;
    return shown<Dialog>().constFirst();
}

const QList<FileSaveDialog::Choice> choices{{u"Text (.txt)"_s, u"txt"_s},
                                            {u"JSON (.json)"_s, u"json"_s}};
} // namespace

// The host's save dialog: modal to the main window, the suggested name in its folder, the
// selected choice's extension on a name typed without one, and replacing only once confirmed.
class TestFileSaveDialogPlugin : public QObject {
    Q_OBJECT

    std::unique_ptr<QQuickView> m_window;
    QTemporaryDir m_files;

    // What the user does: pick a choice, type a name and press Save.
    static void save(QFileDialog *dialog, int choice, const QString &name) {
        // The filters stand in the order of the choices, so an index into one fits the other: 1 is
        // "JSON (.json) (*.json)".
        dialog->selectNameFilter(dialog->nameFilters().at(choice));
        dialog->selectFile(name);
        // accept() is protected in QFileDialog, so it is reached by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    }

private slots:
    void init() {
        m_window = std::make_unique<QQuickView>();
        m_window->setGeometry(300, 200, 420, 820);
        m_window->show();
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() {
        // A test that fails half way leaves its dialogs open. The questions go first, as they
        // stand on top of a file dialog, and the window goes last.
        for (QMessageBox *box : shown<QMessageBox>())
            box->reject();
        for (QFileDialog *dialog : shown<QFileDialog>())
            dialog->reject();
        m_window.reset();
    }

    void aTypedNameGetsTheSelectedChoicesExtension() {
        QtFileSaveDialog files;
        auto answer = files.chooseSavePath(m_files.filePath(u"talk.txt"_s), choices);
        QFileDialog *dialog = theOne<QFileDialog>();
        QVERIFY(dialog);

        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->windowHandle()->transientParent(), m_window.get());
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->nameFilters(),
                 (QStringList{u"Text (.txt) (*.txt)"_s, u"JSON (.json) (*.json)"_s}));
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(m_files.path()).canonicalPath());

        save(dialog, 1, u"notes"_s);
        const std::optional<FileSaveDialog::Answer> saved = QCoro::waitFor(answer);
        QVERIFY(saved.has_value());
        QCOMPARE(QFileInfo(saved->path).fileName(), u"notes.json"_s);
        QCOMPARE(saved->choice, 1);
    }

    void anExistingFileIsReplacedOnlyOnceConfirmed() {
        const QString existing = m_files.filePath(u"talk.txt"_s);
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QtFileSaveDialog files;
        auto answer = files.chooseSavePath(existing, choices);
        QFileDialog *dialog = theOne<QFileDialog>();
        QVERIFY(dialog);
        // "talk" with choice 0 becomes "talk.txt", which exists, so the question must come up for
        // the completed name and not just for the name as typed.
        save(dialog, 0, u"talk"_s);

        // Declined: back to the dialog to choose another name.
        QMessageBox *question = theOne<QMessageBox>();
        QVERIFY(question);
        QVERIFY(question->text().contains(u"talk.txt"_s));
        question->button(QMessageBox::Cancel)->click();
        QTRY_VERIFY(dialog->isVisible());
        // Declining the question must not end the task; only a confirmed save or a cancelled
        // dialog does.
        QVERIFY(!answer.isReady());

        save(dialog, 0, u"talk.txt"_s);
        question = theOne<QMessageBox>();
        QVERIFY(question);
        question->button(QMessageBox::Yes)->click();
        const std::optional<FileSaveDialog::Answer> saved = QCoro::waitFor(answer);
        QVERIFY(saved.has_value());
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link.
        QCOMPARE(QFileInfo(saved->path).canonicalFilePath(),
                 QFileInfo(existing).canonicalFilePath());
    }

    void cancelAnswersNothing() {
        QtFileSaveDialog files;
        auto answer = files.chooseSavePath(m_files.filePath(u"talk.txt"_s), choices);
        QFileDialog *dialog = theOne<QFileDialog>();
        QVERIFY(dialog);
        dialog->reject();
        QVERIFY(!QCoro::waitFor(answer).has_value());
    }
};

ORVALIN_TEST_MAIN(TestFileSaveDialogPlugin)
#include "tst_file_save_dialog_plugin.moc"
