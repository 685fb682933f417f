/*
 * Tests the rule that decides which URLs the page view may fetch, SameHostAccess::allowed, and
 * checks that WebPane keeps to it when a page really loads. The table tests compare each URL with
 * a shown host and also with an empty one. The load test serves a page on one loopback host that
 * points at a second host, then counts the requests that each server received.
 */
#include <QSignalSpy>
#include <QtTest>

#include "LoopbackSite.h"
#include "SameHostAccess.h"
#include "WebPane.h"

// The page view fetches from the shown page's host only, by http or https.
class TestWebPane : public QObject
{
    Q_OBJECT
private slots:
    void allowed_data();
    void allowed();
    void otherHostNotRequested();
};

void TestWebPane::allowed_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("expected");
    // Only the shown host itself is allowed, by http or https; subdomains, a name that merely
    // begins with it, a user-info prefix, and all other schemes are refused.
    QTest::addRow("same host") << "http://www.site.cn/a.png" << true;
    QTest::addRow("https, other port") << "https://WWW.SITE.CN:8443/a.png" << true;
    QTest::addRow("other host") << "http://cdn.site.cn/a.png" << false;
    QTest::addRow("look-alike") << "http://www.site.cn.evil.test/a.png" << false;
    QTest::addRow("userinfo") << "http://www.site.cn@evil.test/a.png" << false;
    QTest::addRow("ftp") << "ftp://www.site.cn/a.png" << false;
    QTest::addRow("file") << "file:///etc/passwd" << false;
    QTest::addRow("data") << "data:image/png;base64,iVBORw0KGgo=" << false;
    QTest::addRow("qrc") << "qrc:/a.png" << false;
}

void TestWebPane::allowed()
{
    QFETCH(QString, url);
    QFETCH(bool, expected);
    // The upper-case host with another port passes, so the host comparison ignores case and the
    // port is not compared.
    QCOMPARE(SameHostAccess::allowed(QUrl(url), "www.site.cn"), expected);
    // With no shown host every URL is refused, including the ones that pass above.
    QVERIFY(!SameHostAccess::allowed(QUrl(url), QString()));
}

void TestWebPane::otherHostNotRequested()
{
    // 127.0.0.1 and 127.0.0.2 are two hosts on this machine, without any name to resolve.
    LoopbackSite other(
        2, [](int) { return QByteArray("<html>elsewhere</html>"); }, 1, nullptr, "127.0.0.2");
    // Two addresses of the other site: the first is used for images and the stylesheet, the second
    // for an iframe.
    const QByteArray elsewhere = QString(other.address(0)).toLatin1();
    const QByteArray frame = QString(other.address(1)).toLatin1();
    // The page at address 0 points at the other host through img, iframe and link, and at its own
    // /p1.html through img and iframe; request 1 is answered with the frame's body.
    LoopbackSite site(2, [&](int n) {
        if (n == 1)
            return QByteArray("<html>own frame</html>");
        return "<html><body><img src=\"" + elsewhere + "\"><iframe src=\"" + frame +
               "\"></iframe><img src=\"/p1.html\"><iframe src=\"/p1.html\"></iframe>"
               "<link rel=\"stylesheet\" href=\"" +
               elsewhere + "\"></body></html>";
    });
    WebPane pane;
    QSignalSpy finished(&pane, &WebPane::loadFinished);
    pane.load(QUrl(site.address(0)));
    // loadFinished within 20 seconds, or the test fails.
    QVERIFY(finished.wait(20000));
    // The page and its own image and frame came; nothing went to the other host.
    QTRY_VERIFY_WITH_TIMEOUT(site.requests() >= 3, 10000);
    // Compared with 0L because requests() returns a long.
    QCOMPARE(other.requests(), 0L);
}

// A full application object, since WebPane is a widget.
QTEST_MAIN(TestWebPane)
#include "test_webpane.moc"
