/*
 * Checks redirected() with no network involved: it is given a request, a status and a location,
 * and either builds the next request or throws PlatformError. One table holds redirects that are
 * followed, where 307 and 308 keep the POST and 301, 302 and 303 make it a GET. The other holds
 * targets that are refused. Each _data function fills the columns its namesake fetches by name, so
 * names and types must agree.
 */
#include "platform/errors.h"
#include "services/outgoing_request.h"
#include "test_main.h"

#include <QBuffer>

using namespace Qt::StringLiterals;

class TestRedirectRule : public QObject {
    Q_OBJECT

private slots:
    void followingARedirect_data() {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<bool>("keepsPost");

        QTest::newRow("307 keeps the POST")
            << QByteArray("http://a/api") << 307 << QByteArray("http://b/api") << true;
        QTest::newRow("308 keeps the POST")
            << QByteArray("https://a/api") << 308 << QByteArray("https://b/api") << true;
        QTest::newRow("301 turns it into a GET")
            << QByteArray("http://a/api") << 301 << QByteArray("http://a/next") << false;
        // Moving up from http to https is followed; the way down is among the refused rows.
        QTest::newRow("302 turns it into a GET")
            << QByteArray("http://a/api") << 302 << QByteArray("https://a/next") << false;
        QTest::newRow("303 turns it into a GET")
            << QByteArray("https://a/api") << 303 << QByteArray("https://a/result") << false;
    }

    void followingARedirect() {
        QFETCH(QByteArray, from);
        QFETCH(int, status);
        QFETCH(QByteArray, location);
        QFETCH(bool, keepsPost);
        QBuffer body;
        const OutgoingRequest post{
            OutgoingRequest::Method::Post, from, {"Content-Type", "application/json"}, {}, &body};

        const OutgoingRequest next = redirected(post, status, location);
        QCOMPARE(next.url, location);
        if (keepsPost) {
            QCOMPARE(next.method, OutgoingRequest::Method::Post);
            // Comparing addresses shows that the same device is handed on and not a copy, so the
            // buffer needs no content.
            QCOMPARE(next.body, &body);
            QCOMPARE(next.contentType.value, "application/json");
        } else {
            QCOMPARE(next.method, OutgoingRequest::Method::Get);
            QCOMPARE(next.body, nullptr);
            // A GET has no body, so the header that described it has to go too.
            QVERIFY(next.contentType.name.isEmpty());
        }
    }

    void refusedRedirect_data() {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("location");
        QTest::newRow("https down to http")
            << QByteArray("https://a/api") << QByteArray("http://a/api");
        QTest::newRow("another scheme") << QByteArray("http://a/api") << QByteArray("ftp://a/api");
        QTest::newRow("local files")
            << QByteArray("http://a/api") << QByteArray("file:///etc/passwd");
    }

    void refusedRedirect() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, location);
        // The target alone decides here, so statuses that keep a POST and statuses that do not
        // must all throw.
        for (const int status : {301, 302, 303, 307, 308}) {
            const OutgoingRequest get{OutgoingRequest::Method::Get, from, {}, nullptr};
            QVERIFY_THROWS_EXCEPTION(PlatformError, redirected(get, status, location));
        }
    }
};

ORVALIN_TEST_MAIN(TestRedirectRule)
#include "tst_redirect_rule.moc"
