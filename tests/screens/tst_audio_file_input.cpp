/*
 * Gives the speech-to-text and voice morph screens audio files through drag events and through the
 * scripted file dialog, then checks which file the screen shows, what message appears and when the
 * user may leave. A data row names a screen by its route and the object names of its controls, so
 * one test body serves both. The helpers send enter, move and drop events straight to the window
 * of a ScriptedApp that is built anew for each row. The files are empty and stay in one temporary
 * folder for the whole run, so a name meant to be missing must not be created by another test.
 */
#include "scripted_app.h"
#include "test_main.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// The two screens that take an audio file, and where each shows the file it took.
struct AudioScreen {
    QString route;
    QString fileNameLabel;
    // Checked to be enabled once a dropped file has been taken: the screen must be ready to work
    // on it.
    QString busyControl;
};
const AudioScreen stt{u"/stt"_s, u"selectedFileName"_s, u"transcribeButton"_s};
const AudioScreen voiceMorph{u"/voice-morph"_s, u"inputFileName"_s, u"applyButton"_s};
} // namespace

// QTest columns hold their values as QVariant, which needs the type declared to the meta-type
// system. The macro has to stand outside every namespace, so it follows the unnamed one.
Q_DECLARE_METATYPE(AudioScreen)

// Audio files reach the speech-to-text and voice morph screens by drag and drop exactly as by
// the file-open dialog, and the dialog keeps its screen open while it waits for the user.
class TestAudioFileInput : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedApp> m_app;
    QTemporaryDir m_files;

    // Opening for writing is enough to create the file; it stays empty, so a screen that takes it
    // can only have gone by its name and kind. A failure ends the run through qFatal, because
    // QVERIFY returns without a value and cannot be used in a function that returns a string.
    QString file(const QString &name) {
        const QString path = m_files.filePath(name);
        QFile created(path);
        if (!created.open(QIODevice::WriteOnly))
            qFatal("Cannot write %s", qPrintable(path));
        return path;
    }
    QPoint middle() const { return QPoint(m_app->view().width() / 2, m_app->view().height() / 2); }
    // A file manager's drag: it enters the window, moves over it and ends there.
    void dragOver(QMimeData &data) {
        // The events keep only a pointer to the data, so the caller's QMimeData must outlive the
        // whole drag. sendEvent delivers before it returns, which lets the tests read the
        // highlight straight afterwards.
        QDragEnterEvent enter(middle(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(&m_app->view(), &enter);
        QDragMoveEvent move(middle() + QPoint(4, 4), Qt::CopyAction | Qt::MoveAction, &data,
                            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_app->view(), &move);
    }
    // Ends the drag at the point where dragOver left it, so call dragOver first. The answer is
    // whether the window accepted the event, which is not the same as the screen taking the file:
    // a PDF is accepted here and then refused with a message.
    bool drop(QMimeData &data) {
        QDropEvent dropped(QPointF(middle() + QPoint(4, 4)), Qt::CopyAction | Qt::MoveAction, &data,
                           Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_app->view(), &dropped);
        return dropped.isAccepted();
    }
    bool highlighted() { return m_app->window->isShown(u"dropHighlight"_s); }
    // A hidden label counts as no file, whatever text it still holds, so an empty string means
    // that the screen shows none.
    QString shownFileName(const AudioScreen &screen) {
        QQuickItem *label = m_app->window->item(screen.fileNameLabel);
        return label->isVisible() ? label->property("text").toString() : QString();
    }

private slots:
    void init() { m_app = std::make_unique<ScriptedApp>(); }
    void cleanup() { m_app.reset(); }

    void droppedFilesAreTakenAsTheDialogWould_data() {
        QTest::addColumn<AudioScreen>("screen");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("refusal");

        // Each screen gets 12 rows, five for the plain extensions and seven for the other cases,
        // which makes 24. The route is added to the tag to keep the tags distinct, as in "talk.aac
        // /stt".
        for (const AudioScreen &screen : {stt, voiceMorph}) {
            const QByteArray on = ' ' + screen.route.toUtf8();
            const auto row = [&on](const char *tag) -> QTestData & {
                return QTest::newRow(QByteArray(tag + on).constData());
            };
            for (const QString &name :
                 {u"talk.aac"_s, u"talk.midi"_s, u"talk.mp3"_s, u"talk.ogg"_s, u"talk.wav"_s})
                row(qPrintable(name)) << screen << QStringList{name} << name << QString();
            row("upper case") << screen << QStringList{u"LOUD.WAV"_s} << u"LOUD.WAV"_s << QString();
            row("pdf") << screen << QStringList{u"notes.pdf"_s} << QString()
                       << u"Not an audio file: notes.pdf (use aac, midi, mp3, ogg or wav)"_s;
            row("wav in its name only")
                << screen << QStringList{u"talk.wav.txt"_s} << QString()
                << u"Not an audio file: talk.wav.txt (use aac, midi, mp3, ogg or wav)"_s;
            // The folder's name ends in an accepted extension, so the name alone must not be
            // enough. The trailing slash is a mark for the test body and does not appear in the
            // message.
            row("folder") << screen << QStringList{u"album.wav/"_s} << QString()
                          << u"Not an audio file: album.wav (use aac, midi, mp3, ogg or wav)"_s;
            row("missing") << screen << QStringList{u"gone.wav!"_s} << QString()
                           << u"Not an audio file: gone.wav (use aac, midi, mp3, ogg or wav)"_s;
            // A URL that is not a local file is refused although its path ends in .wav, and the
            // message gives the whole URL instead of a file name.
            row("remote") << screen << QStringList{u"http://127.0.0.1:9/talk.wav"_s} << QString()
                          << u"Not an audio file: http://127.0.0.1:9/talk.wav (use aac, midi, "
                             u"mp3, ogg or wav)"_s;
            // Either file would be taken by itself; it is their number that is refused, with a
            // message of its own.
            row("two files") << screen << QStringList{u"one.wav"_s, u"two.wav"_s} << QString()
                             << u"Drop one audio file at a time"_s;
        }
    }
    void droppedFilesAreTakenAsTheDialogWould() {
        QFETCH(AudioScreen, screen);
        QFETCH(QStringList, names);
        QFETCH(QString, taken);
        QFETCH(QString, refusal);
        QVERIFY(m_app->window->openScreen(screen.route));

        // Names ending in "/" are folders, in "!" files that do not exist; others are files.
        QList<QUrl> urls;
        for (const QString &name : names) {
            if (name.startsWith(u"http"))
                urls.append(QUrl(name));
            else if (name.endsWith(u'/'))
                urls.append(QUrl::fromLocalFile(m_files.filePath(name.chopped(1))));
            else if (name.endsWith(u'!'))
                urls.append(QUrl::fromLocalFile(m_files.filePath(name.chopped(1))));
            else
                urls.append(QUrl::fromLocalFile(file(name)));
        }
        // The folder has to exist before the drop, or this row would only repeat the missing-file
        // case.
        for (const QString &name : names)
            if (name.endsWith(u'/'))
                QVERIFY(QDir(m_files.path()).mkpath(name));

        QMimeData data;
        data.setUrls(urls);
        QVERIFY(!highlighted());
        dragOver(data);
        QVERIFY(highlighted());
        QVERIFY(drop(data));
        QVERIFY(!highlighted());

        // Each branch first waits for the outcome it expects. Only then does it check that the
        // opposite sign, a message or a file name, is absent, since that check would also pass
        // before the drop had been handled.
        if (!taken.isEmpty()) {
            QTRY_COMPARE(shownFileName(screen), taken);
            QVERIFY(m_app->window->item(screen.busyControl)->isEnabled());
            QCOMPARE(m_app->snackbarText(), QString());
        } else {
            QTRY_COMPARE(m_app->snackbarText(), refusal);
            QCOMPARE(shownFileName(screen), QString());
        }
        // A drop must reach the screen without the file dialog being asked at all.
        QVERIFY(m_app->dialog->requests.isEmpty());
    }

    void aRefusedDropKeepsTheFileChosenBefore_data() {
        QTest::addColumn<AudioScreen>("screen");
        QTest::newRow("stt") << stt;
        QTest::newRow("voice morph") << voiceMorph;
    }
    void aRefusedDropKeepsTheFileChosenBefore() {
        QFETCH(AudioScreen, screen);
        QVERIFY(m_app->window->openScreen(screen.route));
        // The scripted dialog replies with this path, so it is set before the tap that opens the
        // dialog.
        m_app->dialog->answer = file(u"chosen.mp3"_s);
        m_app->window->tap(u"uploadButton"_s);
        QTRY_COMPARE(shownFileName(screen), u"chosen.mp3"_s);

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file(u"picture.png"_s))});
        dragOver(data);
        drop(data);
        // The message shows that the refusal has been handled; comparing the file name earlier
        // could pass merely because nothing had happened yet.
        QTRY_VERIFY(!m_app->snackbarText().isEmpty());
        QCOMPARE(shownFileName(screen), u"chosen.mp3"_s);
    }

    void aDragLeavingRemovesTheHighlight() {
        QVERIFY(m_app->window->openScreen(stt.route));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file(u"talk.wav"_s))});
        dragOver(data);
        QVERIFY(highlighted());
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(&m_app->view(), &leave);
        QVERIFY(!highlighted());
        QCOMPARE(shownFileName(stt), QString());
    }

    void screensWithoutAudioInputTakeNoDrops_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("home") << u"/"_s;
        QTest::newRow("tts") << u"/tts"_s;
        QTest::newRow("settings") << u"/settings"_s;
    }
    void screensWithoutAudioInputTakeNoDrops() {
        QFETCH(QString, route);
        // The application starts on the home screen, so there is nothing to open for that row.
        if (route != u"/")
            QVERIFY(m_app->window->openScreen(route));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file(u"talk.wav"_s))});
        dragOver(data);
        QVERIFY(!drop(data));
        QCOMPARE(m_app->snackbarText(), QString());
    }

    void theScreenStaysWhileTheDialogIsOpen_data() {
        QTest::addColumn<AudioScreen>("screen");
        QTest::newRow("stt") << stt;
        QTest::newRow("voice morph") << voiceMorph;
    }
    void theScreenStaysWhileTheDialogIsOpen() {
        QFETCH(AudioScreen, screen);
        QVERIFY(m_app->window->openScreen(screen.route));
        // While held, the dialog records the request but gives no answer, which keeps the screen
        // in its waiting state for the checks below.
        m_app->dialog->held = true;
        m_app->dialog->answer = file(u"chosen.ogg"_s);
        m_app->window->tap(u"uploadButton"_s);
        QTRY_COMPARE(m_app->dialog->requests.size(), 1);

        // No way back, no second dialog, no drop meanwhile.
        QQuickItem *back = m_app->control(u"backButton"_s);
        QVERIFY(!back->isEnabled());
        // Keys and clicks are handled as they are sent: what they would do has begun by the time
        // they return.
        QTest::keyClick(&m_app->view(), Qt::Key_Escape);
        QTest::keyClick(&m_app->view(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(ScriptedApp::location(), screen.route);
        m_app->window->tap(u"uploadButton"_s);
        QCOMPARE(m_app->dialog->requests.size(), 1);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file(u"dropped.wav"_s))});
        dragOver(data);
        QVERIFY(!drop(data));

        // Letting go delivers the answer set earlier. The file shown must be chosen.ogg and not
        // dropped.wav, and the same Escape that did nothing before now leads home, so the key was
        // blocked only by the open dialog.
        m_app->dialog->held = false;
        QTRY_COMPARE(shownFileName(screen), u"chosen.ogg"_s);
        QVERIFY(back->isEnabled());
        QTest::keyClick(&m_app->view(), Qt::Key_Escape);
        QTRY_COMPARE(ScriptedApp::location(), u"/"_s);
    }

    void aCancelledDialogLetsTheScreenGoAgain() {
        QVERIFY(m_app->window->openScreen(stt.route));
        // No answer is set in this test, so releasing the dialog ends it without a file. Waiting
        // for the back button to be disabled first proves that the dialog had really taken hold of
        // the screen.
        m_app->dialog->held = true;
        m_app->window->tap(u"uploadButton"_s);
        QTRY_VERIFY(!m_app->control(u"backButton"_s)->isEnabled());
        m_app->dialog->held = false;
        QTRY_VERIFY(m_app->control(u"backButton"_s)->isEnabled());
        QCOMPARE(shownFileName(stt), QString());
    }
};

ORVALIN_TEST_MAIN(TestAudioFileInput)
#include "tst_audio_file_input.moc"
