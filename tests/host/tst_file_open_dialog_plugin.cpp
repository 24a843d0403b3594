/*
 * Drives the real file dialog on top of a shown main window and checks its placement, its modality
 * and its answer. A request is started as a task and kept while the test looks for the open dialog
 * among the application's top-level widgets. The test then accepts or rejects the dialog, and only
 * after that waits for the task, which would not finish while the dialog is open.
 */
#include "host/plugins/file_open_dialog_plugin.h"
#include "test_main.h"

#include <QCoroTask>
#include <QDir>
#include <QFileDialog>
#include <QQuickView>
#include <QScreen>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// Hidden dialogs are left out, since a closed one may remain among the top-level widgets until it
// is deleted.
QList<QFileDialog *> shownDialogs() {
    QList<QFileDialog *> shown;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            shown.append(dialog);
    return shown;
}
} // namespace

// The host's file-open dialog: one at a time, modal to the main window and centred on it,
// answering the chosen file's absolute path or nothing.
class TestFileOpenDialogPlugin : public QObject {
    Q_OBJECT

    std::unique_ptr<QQuickView> m_window;
    QTemporaryDir m_files;

    // Waits until exactly one dialog is visible and gives null if that does not happen in time, so
    // callers check the result before using it.
    QFileDialog *theDialog() {
        if (!QTest::qWaitFor([] { return shownDialogs().size() == 1; }))
            return nullptr;
        return shownDialogs().constFirst();
    }

private slots:
    void init() {
        m_window = std::make_unique<QQuickView>();
        m_window->setGeometry(200, 50, 420, 700);
        m_window->show();
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() {
        // A test that fails halfway leaves its dialog open. It is closed here while its parent
        // window still exists, so the next test starts with none.
        for (QFileDialog *dialog : shownDialogs())
            dialog->reject();
        m_window.reset();
    }

    void theDialogIsModalToTheMainWindowAndCentredOnIt() {
        QtFileOpenDialog files;
        QCoro::Task<std::optional<QString>> choice = files.chooseFile({u"mp3"_s, u"wav"_s});
        QFileDialog *dialog = theDialog();
        QVERIFY(dialog);

        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(dialog->windowHandle());
        QCOMPARE(dialog->windowHandle()->transientParent(), m_window.get());
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(dialog->nameFilters(), QStringList{u"Audio (*.mp3 *.wav)"_s});
        // The desktop's own dialog is used wherever it offers one.
        QVERIFY(!dialog->testOption(QFileDialog::DontUseNativeDialog));
        // A few pixels are allowed for rounding and window frames: an offset of 2 across and 2
        // down still passes, 3 and 2 does not.
        const QPoint offset = dialog->frameGeometry().center() - m_window->geometry().center();
        QVERIFY2(offset.manhattanLength() <= 4,
                 qPrintable(u"%1,%2"_s.arg(offset.x()).arg(offset.y())));

        // The dialog accepts existing files only, so the file must be on disk before it is
        // selected.
        const QString path = m_files.filePath(u"talk.wav"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        dialog->setDirectory(m_files.path());
        dialog->selectFile(path);
        // What the dialog's Open button does.
        QMetaObject::invokeMethod(dialog, "accept");
        const std::optional<QString> chosen = QCoro::waitFor(choice);
        QVERIFY(chosen.has_value());
        QCOMPARE(*chosen, QFileInfo(path).absoluteFilePath());
    }

    void aWindowAtTheScreensEdgeKeepsTheDialogOnTheScreen() {
        // In the corner, the window's centre is at x = 209, so a dialog at least 420 wide would
        // cross the left edge if centred. The check below confirms that it is that wide.
        m_window->setGeometry(0, 0, 420, 700);
        QtFileOpenDialog files;
        QCoro::Task<std::optional<QString>> choice = files.chooseFile({u"wav"_s});
        QFileDialog *dialog = theDialog();
        QVERIFY(dialog);
        // Centred, it would start left of the screen.
        QVERIFY(m_window->geometry().center().x() < dialog->width() / 2);
        const QRect room = m_window->screen()->availableGeometry();
        QVERIFY2(room.contains(dialog->geometry()),
                 qPrintable(u"%1,%2"_s.arg(dialog->x()).arg(dialog->y())));
        dialog->reject();
        // Cancelling is an ordinary answer without a value, not an error.
        QVERIFY(!QCoro::waitFor(choice).has_value());
    }

    void aSecondRequestWhileOneIsOpenOpensNoSecondDialog() {
        QtFileOpenDialog files;
        QCoro::Task<std::optional<QString>> first = files.chooseFile({u"wav"_s});
        QFileDialog *dialog = theDialog();
        QVERIFY(dialog);

        // A separate object, so the limit of one dialog is shown to hold across instances. Its
        // request is answered at once with nothing, and the first dialog stays as it was.
        QtFileOpenDialog other;
        QVERIFY(!QCoro::waitFor(other.chooseFile({u"wav"_s})).has_value());
        QCOMPARE(shownDialogs(), QList<QFileDialog *>{dialog});

        dialog->reject();
        QVERIFY(!QCoro::waitFor(first).has_value());
        // Once it is closed, the next request opens a dialog again.
        QCoro::Task<std::optional<QString>> next = files.chooseFile({u"wav"_s});
        // Finding a dialog here shows that the refusal ended with the first dialog and does not
        // outlast it.
        QFileDialog *again = theDialog();
        QVERIFY(again);
        again->reject();
        QVERIFY(!QCoro::waitFor(next).has_value());
    }
};

ORVALIN_TEST_MAIN(TestFileOpenDialogPlugin)
#include "tst_file_open_dialog_plugin.moc"
