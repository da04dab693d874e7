/*
 * Tests how product-site links are built, how version text is parsed and compared, and how the
 * Linux update check and the store services behave. The update tests point LinuxUpdateService at a
 * CannedServer on a free local port, fix the running version at 1.3.1, run checkForNewerVersion to
 * the end with awaitTask, and compare both the result and how many E5005 entries the journal
 * gained. A separate raw server checks that readBoundedReply enforces its deadline and size cap on
 * a reply that never completes. The last test pins the behaviour of the store services on Linux.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

#include "core/platform/app_log.h"
#include "core/platform/bounded_reply.h"
#include "core/platform/linux_update_service.h"
#include "core/platform/site_links.h"
#include "core/platform/store_services.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using testing::awaitTask;

struct LinkCase {
  const char* url;
  const char* language;
  const char* expected;
};

class LocalizedSiteUrlTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LocalizedSiteUrlTest, InsertsTheLanguageWhereItApplies) {
  const LinkCase& c = GetParam();
  EXPECT_EQ(localizedSiteUrl(c.url, c.language), QString(c.expected));
}

// Going by these cases, fr, uk and ar become the first path segment, while en, empty and de leave
// the link alone. A link that already starts with a language keeps it, so ru stays under uk. Links
// with no path and relative links are untouched, and query and fragment follow the inserted
// segment.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalizedSiteUrlTest,
    ::testing::Values(
        LinkCase{"https://site.test/index.html", "fr", "https://site.test/fr/index.html"},
        LinkCase{"https://site.test/index.html", "en", "https://site.test/index.html"},
        LinkCase{"https://site.test/index.html", "", "https://site.test/index.html"},
        LinkCase{"https://site.test/index.html", "de", "https://site.test/index.html"},
        LinkCase{"https://site.test/uk/index.html", "uk", "https://site.test/uk/index.html"},
        LinkCase{"https://site.test/ru/index.html", "uk", "https://site.test/ru/index.html"},
        LinkCase{"https://site.test", "uk", "https://site.test"},
        LinkCase{"https://site.test/", "uk", "https://site.test/"},
        LinkCase{"/index.html", "fr", "/index.html"},
        LinkCase{"https://site.test/a/b.html?x=1#top", "ar",
                 "https://site.test/ar/a/b.html?x=1#top"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Parameters are appended as lang, lowercased theme, then utm_source=app, after localizing the
// path.
TEST(AppSiteUrlTest, AddsLanguageThemeAndSource) {
  EXPECT_EQ(appSiteUrl("https://site.test/index.html", "en", "Ocean"),
            "https://site.test/index.html?lang=en&theme=ocean&utm_source=app");
  EXPECT_EQ(appSiteUrl("https://site.test/privacy.html", "fr", "Sky"),
            "https://site.test/fr/privacy.html?lang=fr&theme=sky&utm_source=app");
  // de gets neither lang nor a path segment, an empty theme adds nothing, and an existing
  // utm_source stays.
  EXPECT_EQ(appSiteUrl("https://site.test/index.html?utm_source=menu&x=1", "de", ""),
            "https://site.test/index.html?utm_source=menu&x=1")
      << "an existing source is kept; no language outside the list, no empty theme";
  // theme=old is overwritten where it stands, before a=b; lang and utm_source are appended after
  // it.
  EXPECT_EQ(appSiteUrl("https://site.test/index.html?theme=old&a=b", "uk", "Midnight"),
            "https://site.test/uk/index.html?theme=midnight&a=b&lang=uk&utm_source=app")
      << "an existing parameter keeps its place";
  EXPECT_EQ(appSiteUrl("not a link", "fr", "Ocean"), "not a link");
}

TEST(SiteLinksTest, PagesOfTheProductSite) {
  EXPECT_TRUE(productSiteOrigin().startsWith("https://"));
  EXPECT_EQ(QString(siteWebsitePath), "/index.html");
  LinuxUpdateService service;
  EXPECT_EQ(service.downloadUrl(), productSiteOrigin() + "/assets/build/Zorvathan-x86_64.AppImage");
  EXPECT_EQ(service.manifestUrl(), productSiteOrigin() + "/assets/build/latest.json");
}

TEST(VersionCompareTest, NumericFirstThreeParts) {
  struct Case {
    const char* published;
    const char* running;
    bool newer;
  };
  // Parts compare as numbers: 1.3.10 beats 1.3.9 although it sorts lower as text. 1.4 has only two
  // parts and is never newer. A build suffix and a fourth part are ignored (1.3.2+77 vs 1.3.2 is
  // false, 1.3.3+1 vs 1.3.2+99 is true). Unparsable text on either side gives false.
  for (const Case& c :
       {Case{"1.3.2", "1.3.1", true}, Case{"1.3.10", "1.3.9", true}, Case{"1.4", "1.3.1", false},
        Case{"1.3.2+77", "1.3.2", false}, Case{"1.3.2.9", "1.3.2", false},
        Case{"2.0.0", "1.9.9", true}, Case{"1.3.1", "1.3.2", false}, Case{"1.3.x", "1.3.1", false},
        Case{"1.3.3", "garbage", false}, Case{"1.3.3+1", "1.3.2+99", true}}) {
    EXPECT_EQ(LinuxUpdateService::isNewerVersion(c.published, c.running), c.newer)
        << c.published << " vs " << c.running;
  }
}

TEST(VersionCompareTest, OnlyDottedNumbersAreAVersion) {
  struct Case {
    QString text;
    std::optional<QString> version;
  };
  // Accepted: three or four dot-separated groups of ASCII digits, each at most six digits, plus an
  // optional +digits suffix that is dropped from the result. The whole text is capped at 32
  // characters; the +1234 case is exactly 32 and passes. A prefix, a word suffix, a newline or a
  // non-ASCII digit gives nullopt.
  for (const Case& c : {
           Case{"1.3.2", "1.3.2"}, Case{"1.3.2.7", "1.3.2.7"}, Case{"1.3.2+45", "1.3.2"},
           Case{"123456.0.0", "123456.0.0"}, Case{"1.3", std::nullopt},
           Case{"1.3.2.7.1", std::nullopt}, Case{"1.3.2-beta", std::nullopt},
           Case{"1.3.2+build7", std::nullopt}, Case{"1.3.2+", std::nullopt},
           Case{"v1.3.2", std::nullopt}, Case{"1..3.2", std::nullopt},
           Case{"1.3.2\n", std::nullopt},
           Case{"1.3.\u0662", std::nullopt},  // a digit of another script
           Case{"1234567.0.0", std::nullopt}, Case{"1.3.2+" + QString(30, u'9'), std::nullopt},
           Case{"111111.222222.333333.444444+1234", "111111.222222.333333.444444"},
           Case{"111111.222222.333333.444444+12345", std::nullopt},  // 33 characters
       }) {
    EXPECT_EQ(LinuxUpdateService::wellFormedVersion(c.text), c.version) << c.text.toStdString();
  }
}

// A local HTTP server that answers every request with one canned response, or holds the
// connection open without answering.
class CannedServer {
 public:
  // Port 0 lets the system pick a free port; origin() reads it back.
  explicit CannedServer(QByteArray response) : _response(std::move(response)) {
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server.nextPendingConnection()) {
        // The socket is the connection's context, so the handler goes with the socket. An empty
        // response leaves the connection open and silent, which is the time-out case.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          ++requests;
          socket->readAll();
          if (_response.isEmpty()) return;  // the slow server never answers
          socket->write(_response);
          socket->disconnectFromHost();
        });
      }
    });
  }
  QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }

  // Content-Length is taken from the body, so ok("{}") declares 2 bytes. Connection: close ends
  // the exchange after one answer.
  static QByteArray ok(const QByteArray& body, int status = 200) {
    return "HTTP/1.1 " + QByteArray::number(status) +
           " Whatever\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  }

  QTcpServer server;
  int requests = 0;

 private:
  QByteArray _response;
};

struct UpdateCase {
  const char* name;
  QByteArray response;
  std::optional<QString> expected;
  bool logged;
};

class UpdateCheckTest : public ::testing::TestWithParam<UpdateCase> {
 protected:
  void SetUp() override { testing::testApp(); }
};

TEST_P(UpdateCheckTest, EndsAsExpected) {
  const UpdateCase& c = GetParam();
  CannedServer server(c.response);
  // The last argument stands in for the running version, so every "newer" case compares against
  // 1.3.1.
  LinuxUpdateService service(server.origin(), nullptr, [] { return QStringLiteral("1.3.1"); });
  // Only the silent server waits out the limit; the others answer, however long a loaded
  // machine takes to carry the request there and back.
  service.setTimeout(c.response.isEmpty() ? std::chrono::milliseconds(300)
                                          : std::chrono::seconds(30));
  // The journal outlives each test, so only the change in E5005 entries is compared.
  const int before = int(AppLog::dump().count("E5005"));
  EXPECT_EQ(awaitTask(service.checkForNewerVersion()), c.expected);
  // Even failed checks make exactly one request: the check does not retry.
  EXPECT_EQ(server.requests, 1);
  EXPECT_EQ(int(AppLog::dump().count("E5005")) - before, c.logged ? 1 : 0)
      << AppLog::dump().toStdString();
}

// Bad statuses and well-formed JSON of the wrong shape give nullopt without a journal entry.
// Malformed JSON, silence, oversized bodies and version text that isn't well-formed are all
// journaled. Surrounding spaces in the version are trimmed.
INSTANTIATE_TEST_SUITE_P(
    Manifests, UpdateCheckTest,
    ::testing::Values(
        UpdateCase{"newer", CannedServer::ok(R"({"version": " 1.3.2 ", "notes": "x"})"), "1.3.2",
                   false},
        // The build number is not shown: the banner takes the dotted numbers only.
        UpdateCase{"newerWithBuild", CannedServer::ok(R"({"version": "1.4.0+45"})"), "1.4.0",
                   false},
        // Newer by its numbers, but text beyond a version would fill the banner.
        UpdateCase{
            "newerWithText",
            CannedServer::ok(R"({"version": "99.0.0+)" + QByteArray(58 * 1024, 'A') + R"("})"),
            std::nullopt, true},
        UpdateCase{"newerWithWords",
                   CannedServer::ok(R"({"version": "2.0.0 Click here to update now"})"),
                   std::nullopt, true},
        UpdateCase{"same", CannedServer::ok(R"({"version": "1.3.1"})"), std::nullopt, false},
        UpdateCase{"older", CannedServer::ok(R"({"version": "1.2.9"})"), std::nullopt, false},
        UpdateCase{"list", CannedServer::ok(R"(["1.3.2"])"), std::nullopt, false},
        UpdateCase{"numberVersion", CannedServer::ok(R"({"version": 2})"), std::nullopt, false},
        UpdateCase{"blankVersion", CannedServer::ok(R"({"version": "  "})"), std::nullopt, false},
        UpdateCase{"notFound", CannedServer::ok(R"({"version": "9.9.9"})", 404), std::nullopt,
                   false},
        UpdateCase{"serverError", CannedServer::ok("oops", 500), std::nullopt, false},
        UpdateCase{"malformed", CannedServer::ok(R"({"version": "1.3.2")"), std::nullopt, true},
        UpdateCase{"slow", QByteArray(), std::nullopt, true},
        // Valid and newer, but far larger than any version answer: refused unread.
        UpdateCase{"oversized",
                   CannedServer::ok(R"({"version": "1.3.2", "pad": ")" +
                                    QByteArray(LinuxUpdateService::maxManifestBytes, 'x') + "\"}"),
                   std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A server that sends its headers, then one byte every few milliseconds, never finishing: the
// time-out holds for the whole answer, and every call to a server reads through the same limits.
TEST(BoundedReplyTest, ATricklingAnswerEndsAtTheDeadlineAndALargeOneAtTheCap) {
  testing::testApp();
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  QObject::connect(&server, &QTcpServer::newConnection, [&server] {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
        socket->readAll();
        // Content-Length promises 100000000 bytes, but only "{" and then one space every 5 ms ever
        // arrive, so the reply never completes.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n{");
        // Parented to the socket, so the dripping stops when the socket is destroyed.
        auto* drip = new QTimer(socket);
        QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write(" "); });
        drip->start(5);
      });
    }
  });
  const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
  QNetworkAccessManager client;
  // First pair: the 1 MiB cap is never reached, so the 300 ms deadline must end the read. Second
  // pair: the deadline is 5000 ms, so finishing under the 4000 ms bound shows the 10-byte cap
  // ended it.
  for (const ReplyLimits limits : {ReplyLimits{1 << 20, std::chrono::milliseconds(300)},
                                   ReplyLimits{10, std::chrono::milliseconds(5000)}}) {
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(awaitTask(readBoundedReply(client.get(QNetworkRequest(url)), limits)),
                 BoundedReplyError);
    EXPECT_LT(clock.elapsed(), 4000) << "limits " << limits.maxBodyBytes;
  }
}

TEST(UpdateCheckRefusedTest, RefusedConnectionIsLoggedAndGivesNone) {
  testing::testApp();
  QString origin;
  {
    // Listens only to reserve a free port; the server closes at the end of the block, so
    // connecting to that origin is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    origin = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
  }
  LinuxUpdateService service(origin, nullptr, [] { return QStringLiteral("1.3.1"); });
  const int before = int(AppLog::dump().count("E5005"));
  EXPECT_EQ(awaitTask(service.checkForNewerVersion()), std::nullopt);
  EXPECT_EQ(int(AppLog::dump().count("E5005")), before + 1);
  // The journal entry leaves out the manifest URL's path.
  EXPECT_FALSE(AppLog::dump().contains("/assets/build")) << "the URL path is scrubbed";
}

TEST(UpdateCheckRefusedTest, ClosedServiceChecksNothing) {
  testing::testApp();
  CannedServer server(CannedServer::ok(R"({"version": "9.0.0"})"));
  LinuxUpdateService service(server.origin(), nullptr, [] { return QStringLiteral("1.3.1"); });
  // After close(), the check returns nullopt without contacting the server.
  service.close();
  EXPECT_EQ(awaitTask(service.checkForNewerVersion()), std::nullopt);
  EXPECT_EQ(server.requests, 0);
}

// On Linux the store listing is unsupported, and no review is asked for. The Windows store update
// service reports no mandatory update and a completed install. purchase() records the product name
// as the message and emits changed once; loadProducts() clears the message and emits changed
// again.
TEST(StoreServicesTest, NoStoreOnLinux) {
  testing::testApp();
  EXPECT_FALSE(supportsStoreListing());
  awaitTask(StoreReviewService::openStoreListing());
  EXPECT_FALSE(awaitTask(StoreReviewService::maybeRequestReviewAfterWin(10)));

  WindowsStoreUpdateService updates;
  EXPECT_FALSE(awaitTask(updates.isMandatoryUpdateAvailable()));
  EXPECT_EQ(awaitTask(updates.requestDownloadAndInstall()),
            WindowsStoreUpdateInstallResult::completed);

  auto purchases = createSupportPurchaseService();
  EXPECT_EQ(purchases->state(),
            (SupportPurchaseState{SupportPurchaseStatus::unavailable, {}, std::nullopt}));
  int notified = 0;
  QObject::connect(purchases.get(), &SupportPurchaseService::changed, [&] { ++notified; });
  awaitTask(purchases->purchase("coffee"));
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(purchases->state(),
            (SupportPurchaseState{SupportPurchaseStatus::unavailable, {}, QString("coffee")}));
  awaitTask(purchases->loadProducts());
  EXPECT_EQ(purchases->state().message, std::nullopt);
  EXPECT_EQ(notified, 2);
}

}  // namespace
}  // namespace zorvathan
