#include "resident_memory.h"
#include "scripted_app.h"
#include "test_main.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// A failure page as a proxy might send it: many numbered lines of text, `bytes` long.
QByteArray longBody(qsizetype bytes) {
    QByteArray body;
    for (int line = 1; body.size() < bytes; ++line)
        body += "Line " + QByteArray::number(line) + " of the proxy's failure page. ";
    body.truncate(bytes);
    return body;
}

} // namespace

// Messages far longer than the message bar: three lines there, the whole text in the details.
class TestLongMessages : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedApp> m_app;
    QTemporaryDir m_files;

    QQuickItem *shown(const QString &objectName) {
        // Dialogs live in the window's overlay, outside the frame.
        return AppWindow::findIn(m_app->view().contentItem(), objectName);
    }
    void failTranscriptionWith(const QByteArray &body) {
        m_app->server.answer("/api/transcribe", ScriptedResponse::text(500, body));
        const QString audio = m_files.filePath(u"talk.wav"_s);
        QFile file(audio);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(m_app->window->openScreen(u"/stt"_s));
        m_app->dialog->answer = audio;
        m_app->window->tap(u"uploadButton"_s);
        QTRY_VERIFY(m_app->window->isShown(u"transcribeButton"_s));
        m_app->window->tap(u"transcribeButton"_s);
        QTRY_VERIFY(m_app->snackbarText().startsWith(u"Transcription failed: "_s));
    }
    // The bar is made with the first message.
    bool barShown() {
        const QQuickItem *text = shown(u"snackbarText"_s);
        return text && text->isVisible();
    }
    // What showing `text` in the bar adds to the process, drawn once.
    qint64 growthOfShowing(const QString &text) {
        // The previous message goes first, so that only this one is measured.
        if (!QTest::qWaitFor([this] { return !barShown(); }, 15000))
            return -1;
        const qint64 before = residentBytes();
        m_app->window->app()->showMessage(text);
        if (!QTest::qWaitFor([this] { return barShown(); }))
            return -1;
        (void)m_app->view().grabWindow();
        return residentBytes() - before;
    }

private slots:
    void init() { m_app = std::make_unique<ScriptedApp>(); }
    void cleanup() { m_app.reset(); }

    void aLongFailureShowsThreeLinesAndItsDetails() {
        const QByteArray body = longBody(64 << 10);
        failTranscriptionWith(body);
        const QString message = m_app->snackbarText();
        QVERIFY(message.endsWith(QString::fromUtf8(body)));

        QQuickItem *bar = m_app->window->item(u"snackbarText"_s);
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(bar->property("lineCount").toInt() <= 3);
        QVERIFY(bar->property("truncated").toBool());
        QVERIFY(m_app->window->isShown(u"snackbarDetails"_s));

        m_app->window->tap(u"snackbarDetails"_s);
        QTRY_VERIFY(shown(u"messageDetailsText"_s) && shown(u"messageDetailsText"_s)->isVisible());
        QCOMPARE(shown(u"messageDetailsText"_s)->property("text").toString(), message);

        AppWindow::click(shown(u"messageDetailsCopy"_s));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), message);
    }

    void aShortMessageOffersNoDetails() {
        m_app->window->app()->showMessage(u"Microphone permission denied"_s);
        QTRY_VERIFY(m_app->window->isShown(u"snackbarText"_s));
        QVERIFY(!m_app->window->isShown(u"snackbarDetails"_s));
        QCOMPARE(m_app->window->text(u"snackbarText"_s), u"Microphone permission denied"_s);
    }

    void aLongMessageCostsLittleMoreThanAShortOne() {
        // The bar itself is made first, so that neither figure holds it.
        m_app->window->app()->showMessage(u"Ready"_s);
        const qint64 small = growthOfShowing(QString::fromUtf8(longBody(1 << 10)));
        const qint64 large = growthOfShowing(QString::fromUtf8(longBody(64 << 10)));
        QVERIFY(small >= 0 && large >= 0);
        qInfo("Resident growth: %lld KiB for 1 KiB, %lld KiB for 64 KiB", small >> 10, large >> 10);
        QVERIFY(large <= small + (16 << 20));
    }
};

ORVALIN_TEST_MAIN(TestLongMessages)
#include "tst_long_messages.moc"
