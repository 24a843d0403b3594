/*
 * Checks how decodeResponseText() picks a decoder from the content type and turns the body into
 * text. JSON without a charset is read as UTF-8; otherwise a missing or unknown charset means
 * ISO-8859-1, which cannot fail because each byte maps to one character. UTF-8 and US-ASCII are
 * strict and throw FormatError on bytes they do not allow. Each row gives a content type, a body
 * and either the text or the error to expect.
 */
#include "platform/errors.h"
#include "services/response_text.h"
#include "test_main.h"

using namespace Qt::StringLiterals;

class TestResponseText : public QObject {
    Q_OBJECT
private slots:
    void decodesByContentType_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("formatError");

        // In UTF-8 the é is the two bytes C3 A9, in ISO-8859-1 the single byte E9. Reading C3 A9
        // as ISO-8859-1 gives Ã and ©, so a wrong choice of decoder shows up in the text.
        const QByteArray eAcuteUtf8 = "caf\xc3\xa9";
        const QByteArray eAcuteLatin1 = "caf\xe9";
        const auto row = [](const char *name, const QByteArray &contentType, const QByteArray &body,
                            const QString &text) {
            QTest::newRow(name) << contentType << body << text << false;
        };
        const auto failing = [](const char *name, const QByteArray &contentType,
                                const QByteArray &body) {
            // The empty text only fills the column, since the call should throw before anything is
            // compared.
            QTest::newRow(name) << contentType << body << QString() << true;
        };

        row("json without charset is UTF-8", "application/json", eAcuteUtf8, u"café"_s);
        row("json media type in any case", "Application/JSON", eAcuteUtf8, u"café"_s);
        row("json with other parameters", "application/json; version=2", eAcuteUtf8, u"café"_s);
        failing("json with malformed UTF-8", "application/json", "caf\xe9");
        // Naming a charset that is not recognised switches off the JSON default of UTF-8.
        row("json with utf8 (no hyphen) is ISO-8859-1", "application/json; charset=utf8",
            eAcuteUtf8, u"cafÃ©"_s);
        row("json with an unknown charset is ISO-8859-1", "application/json; charset=bogus",
            eAcuteUtf8, u"cafÃ©"_s);
        row("json with ISO-8859-1", "application/json; charset=ISO-8859-1", eAcuteLatin1,
            u"café"_s);
        row("text without charset is ISO-8859-1", "text/plain", eAcuteUtf8, u"cafÃ©"_s);
        row("no content type is ISO-8859-1", "", eAcuteUtf8, u"cafÃ©"_s);
        // Windows-1252 would make byte 80 a euro sign; the fallback keeps it as the control
        // character U+0080.
        row("windows-1252 is not recognised", "text/plain; charset=windows-1252", "\x80",
            QString(QChar(0x80)));
        row("charset name in any case", "text/plain; charset=UTF-8", eAcuteUtf8, u"café"_s);
        row("quoted charset", "text/plain; charset=\"utf-8\"", eAcuteUtf8, u"café"_s);
        row("charset after another parameter", "text/plain; format=flowed;charset=utf-8",
            eAcuteUtf8, u"café"_s);
        row("charset without a value", "text/plain; charset", eAcuteUtf8, u"cafÃ©"_s);
        row("empty body", "application/json", "", QString());
        row("byte order mark kept", "text/plain; charset=utf-8", "\xef\xbb\xbfok", u"\ufeffok"_s);
        row("four-byte sequence", "text/plain; charset=utf-8", "\xf0\x9f\x98\x80", u"\U0001F600"_s);
        failing("sequence cut off at the end", "text/plain; charset=utf-8", "caf\xc3");
        // C0 80 spells U+0000 in two bytes where one is enough, which UTF-8 forbids.
        failing("overlong encoding", "text/plain; charset=utf-8", "\xc0\x80");
        // ED A0 80 would decode to U+D800, half of a surrogate pair and not a character.
        failing("encoded surrogate", "text/plain; charset=utf-8", "\xed\xa0\x80");
        // F4 90 80 80 works out as U+110000, one past the last code point.
        failing("above U+10FFFF", "text/plain; charset=utf-8", "\xf4\x90\x80\x80");
        failing("stray continuation byte", "text/plain; charset=utf-8", "a\x80z");

        for (const char *name : {"utf-8", "csutf8"}) {
            QTest::addRow("UTF-8 as %s", name)
                << "text/plain; charset=" + QByteArray(name) << eAcuteUtf8 << u"café"_s << false;
        }
        for (const char *name :
             {"us-ascii", "ascii", "us", "csascii", "iso-ir-6", "ansi_x3.4-1968", "ansi_x3.4-1986",
              "iso_646.irv:1991", "iso646-us", "ibm367", "cp367"}) {
            // Upper case here shows that the aliases match in any case.
            const QByteArray contentType = "text/plain; charset=" + QByteArray(name).toUpper();
            // 7F is the highest byte US-ASCII allows, so this row and the next sit on either side
            // of the limit.
            QTest::addRow("US-ASCII as %s", name)
                << contentType << QByteArray("plain \x7f") << u"plain \x7f"_s << false;
            QTest::addRow("US-ASCII as %s, byte above 127", name)
                << contentType << QByteArray("caf\xe9") << QString() << true;
        }
        for (const char *name : {"iso-8859-1", "iso_8859-1", "iso_8859-1:1987", "iso-ir-100",
                                 "latin1", "l1", "ibm819", "cp819", "csisolatin1"}) {
            QTest::addRow("ISO-8859-1 as %s", name)
                << "text/html; charset=" + QByteArray(name) << eAcuteLatin1 << u"café"_s << false;
        }
    }

    void decodesByContentType() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(bool, formatError);
        try {
            QCOMPARE(decodeResponseText(body, contentType), text);
            // Reached only when nothing was thrown, so a failing row whose text happens to match
            // the empty placeholder is still caught.
            QVERIFY2(!formatError, "expected a FormatError");
        } catch (const FormatError &) {
            QVERIFY2(formatError, "unexpected FormatError");
        }
    }
};

ORVALIN_TEST_MAIN(TestResponseText)
#include "tst_response_text.moc"
