/*
 * Drives the About, diagnostics report, third-party notices and support purchase screens inside
 * the ScreensTest window. Each test points the backend origin at a LocalHttpServer with scripted
 * answers, pushes a view and pumps the event loop until the view's asynchronous state appears. It
 * then inspects widgets found by object name, and the requests the server received. The
 * diagnostics tests follow a report from building through Send, failure and retry. The other tests
 * check server version display, long press, language changes, licence tabs and purchase banners. A
 * last test saves screenshots for each screen in four window, theme and language combinations and
 * checks that no text is cut off.
 */
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <nlohmann/json.hpp>

#include "core/online/backend_api_client.h"
#include "core/platform/app_build_versions.h"
#include "core/platform/app_log.h"
#include "core/platform/diagnostics_report.h"
#include "l10n/app_localizations.h"
#include "support/local_http_server.h"
#include "screens_fixture.h"
#include "ui/kit/notification_banner.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/text_block.h"
#include "ui/screens/info/about_parts.h"
#include "ui/screens/info/about_view.h"
#include "ui/screens/info/diagnostics_report_view.h"
#include "ui/screens/info/support_purchase_view.h"
#include "ui/screens/info/third_party_notices_view.h"
#include "ui/screens/settings/settings_view.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan::testing {
namespace {

// Adds a local HTTP server to ScreensTest and helpers for the diagnostics report screen.
class InfoScreensTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // The origin is set after the base SetUp, so the views created in each test talk to this
    // test's server.
    BackendApiConfig::setApiOrigin(server.origin());
  }
  void TearDown() override {
    // Clearing the origin before the window is torn down keeps later tests from reaching a server
    // that no longer exists.
    BackendApiConfig::setApiOrigin({});
    ScreensTest::TearDown();
  }

  // The report may not exist right after the push, so the loop is pumped until the view has one.
  DiagnosticsReportView* openReport() {
    auto* view =
        static_cast<DiagnosticsReportView*>(push(std::make_unique<DiagnosticsReportView>()));
    pumpUntil([&] { return view->report().has_value(); });
    return view;
  }
  QString shownReport() { return find<QPlainTextEdit>("diagnostics-report-lines")->toPlainText(); }
  RoundedButton* sendButton() { return find<RoundedButton>("diagnostics-report-send"); }
  QLabel* result() { return find<QLabel>("diagnostics-report-result"); }

  LocalHttpServer server;
};

TEST_F(InfoScreensTest, ReportShowsExactlyWhatIsSentAndShowsTheNumberTheServerGives) {
  // A recorded error gives the journal known text to search for in the panel.
  AppLog::record(AppErrorCode::engineInit, QStringLiteral("engine did not start in time"));
  // The answer is scripted before the view opens, so it is ready when Send is clicked.
  server.answer("/api/app-reports", {201, R"({"number":"ZR-2026-0042"})"});
  DiagnosticsReportView* view = openReport();
  ASSERT_TRUE(view->report());
  const DiagnosticsReport& report = *view->report();
  // Two header lines, an empty line, then the journal: what the panel shows is what is sent.
  const QStringList lines = shownReport().split(u'\n');
  ASSERT_GE(lines.size(), 4);
  EXPECT_EQ(lines[0],
            QStringLiteral("Zorvathan %1, engine 1.3.2").arg(AppBuildVersions::appVersion()));
  EXPECT_EQ(lines[1], QStringLiteral("platform linux, language en"));
  EXPECT_EQ(lines[2], QString());
  EXPECT_TRUE(shownReport().contains(QStringLiteral("engine did not start in time")));
  EXPECT_EQ(shownReport(), report.text());
  // Only opening the screen must not send anything; the server has seen no request yet.
  EXPECT_EQ(server.requests().size(), 0) << "nothing leaves before Send";
  EXPECT_FALSE(result()->isVisible());

  click(sendButton());
  ASSERT_TRUE(
      pumpUntil([&] { return view->sendState() == DiagnosticsReportView::SendState::sent; }));
  // Exactly one POST reaches the report path per Send.
  ASSERT_EQ(server.requestsTo("/api/app-reports"), 1);
  const LocalHttpServer::Request& sent = server.requests().last();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.headers.value("content-type"), "application/json");
  EXPECT_EQ(sent.headers.value("accept"), "application/json");
  // The report is sent without an authorization header.
  EXPECT_FALSE(sent.headers.contains("authorization"));
  // ordered_json keeps the keys in the order they were sent, so the vector below checks field
  // order as well as names.
  const auto body = nlohmann::ordered_json::parse(sent.body.toStdString());
  std::vector<std::string> keys;
  for (const auto& item : body.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"appVersion", "engineVersion", "platform", "locale",
                                            "journal"}));
  EXPECT_EQ(body["appVersion"], report.appVersion.toStdString());
  EXPECT_EQ(body["engineVersion"], "1.3.2");
  EXPECT_EQ(body["platform"], "linux");
  EXPECT_EQ(body["locale"], "en");
  EXPECT_EQ(body["journal"], report.journal.toStdString());

  EXPECT_TRUE(result()->isVisible());
  EXPECT_EQ(result()->text(), QStringLiteral("Report sent. Its number is ZR-2026-0042."));
  // The number can be selected with the mouse, so a user can copy it.
  EXPECT_TRUE(result()->textInteractionFlags() & Qt::TextSelectableByMouse);
  // Sent once: the button stays disabled.
  EXPECT_FALSE(sendButton()->isEnabled());
  screenshot("diagnostics_sent_wide_dark_en");
  // A click on the disabled button must not cause a second request; 50 ms is allowed for one to
  // appear.
  click(sendButton());
  pumpEvents(50);
  EXPECT_EQ(server.requestsTo("/api/app-reports"), 1);
}

// A 503 answer puts the view in the failed state, shows the retry message, keeps Send enabled and
// writes the appReportSend code to the log.
TEST_F(InfoScreensTest, FailedSendIsLoggedShownAndCanBeTriedAgain) {
  server.answer("/api/app-reports", {503, R"({"message":"down"})"});
  DiagnosticsReportView* view = openReport();
  click(sendButton());
  ASSERT_TRUE(
      pumpUntil([&] { return view->sendState() == DiagnosticsReportView::SendState::failed; }));
  EXPECT_EQ(result()->text(), QStringLiteral("The report could not be sent. Check the connection "
                                             "and try again, or copy it."));
  EXPECT_TRUE(sendButton()->isEnabled());
  EXPECT_TRUE(AppLog::dump().contains(code(AppErrorCode::appReportSend)));

  // An answer without a text number is a failure too.
  server.answer("/api/app-reports", {200, R"({"number":42})"});
  click(sendButton());
  // Waiting for the second request first means the failed state seen next comes from the retry,
  // not the first attempt.
  ASSERT_TRUE(pumpUntil([&] { return server.requestsTo("/api/app-reports") == 2; }));
  ASSERT_TRUE(
      pumpUntil([&] { return view->sendState() == DiagnosticsReportView::SendState::failed; }));

  // A number given as a string, even a short one, is accepted and kept as sent.
  server.answer("/api/app-reports", {200, R"({"number":"7"})"});
  click(sendButton());
  ASSERT_TRUE(
      pumpUntil([&] { return view->sendState() == DiagnosticsReportView::SendState::sent; }));
  EXPECT_EQ(view->reportNumber(), QStringLiteral("7"));
}

TEST_F(InfoScreensTest, UnreachableServerFailsTheSend) {
  // The origin is replaced after SetUp, so only this test sees a server that cannot be reached;
  // TearDown clears it again.
  BackendApiConfig::setApiOrigin(QStringLiteral("http://127.0.0.1:1"));
  DiagnosticsReportView* view = openReport();
  click(sendButton());
  EXPECT_TRUE(
      pumpUntil([&] { return view->sendState() == DiagnosticsReportView::SendState::failed; }));
}

TEST_F(InfoScreensTest, CopyPutsTheWholeReportOnTheClipboard) {
  DiagnosticsReportView* view = openReport();
  // The clipboard is emptied first, so leftover text from an earlier test cannot make the check
  // pass.
  QApplication::clipboard()->clear();
  click(find<RoundedButton>("diagnostics-report-copy"));
  // Copy puts the same text on the clipboard as report().text() and leaves the send state idle.
  EXPECT_EQ(QApplication::clipboard()->text(), view->report()->text());
  EXPECT_EQ(view->sendState(), DiagnosticsReportView::SendState::idle);
}

TEST(DiagnosticsReportTest, BlankJournalsBecomeThePlaceholder) {
  // Both an empty journal and one of only whitespace become the placeholder.
  for (const QString& journal : {QString(), QStringLiteral("  \n\n \t\n")}) {
    const DiagnosticsReport report = DiagnosticsReport::make("2.0.0", "en", journal);
    EXPECT_EQ(report.journal, QStringLiteral("(no errors recorded)"));
    EXPECT_EQ(report.text(), QStringLiteral("Zorvathan 2.0.0, engine 1.3.2\nplatform linux, "
                                            "language en\n\n(no errors recorded)"));
  }
  // A non-blank journal is kept as given, whatever the language.
  EXPECT_EQ(DiagnosticsReport::make("2.0.0", "ar", "E4001 x").journal, QStringLiteral("E4001 x"));
}

TEST_F(InfoScreensTest, AboutAsksTheServerOnceAndShowsUnavailableWithoutOne) {
  // The version comes back with spaces around it, which the About screen trims before showing it.
  server.answer("/health", {200, R"({"version":"  3.1.4 "})", 400});
  auto* about = static_cast<AboutView*>(push(std::make_unique<AboutView>(model())));
  // Waiting first, then the answer.
  EXPECT_EQ(about->versions()->server()->shownValue(), QStringLiteral("..."));
  EXPECT_EQ(about->versions()->app()->shownValue(), AppBuildVersions::appVersion());
  EXPECT_EQ(about->versions()->engine()->shownValue(), QStringLiteral("1.3.2"));
  // The server row only changes once serverVersion holds a value.
  ASSERT_TRUE(pumpUntil([&] { return about->serverVersion().has_value(); }));
  EXPECT_EQ(about->versions()->server()->shownValue(), QStringLiteral("3.1.4"));
  // A theme change rebuilds the screen but does not ask again.
  finish(model().setTheme(11));
  pumpEvents(50);
  // One request in total, after the theme change rebuilt the screen.
  EXPECT_EQ(server.requestsTo("/health"), 1);
  root().navigator().pop();

  // Without a server: "Unavailable", as for an answer without a version.
  BackendApiConfig::setApiOrigin(QStringLiteral("http://127.0.0.1:1"));
  about = static_cast<AboutView*>(push(std::make_unique<AboutView>(model())));
  ASSERT_TRUE(pumpUntil([&] { return about->serverVersion().has_value(); }));
  EXPECT_EQ(about->versions()->server()->shownValue(), QStringLiteral("Unavailable"));
  EXPECT_EQ(find<RoundedButton>("about-rate"), nullptr);
  root().navigator().pop();

  BackendApiConfig::setApiOrigin(server.origin());
  // A version made only of spaces is shown as Unavailable, like no answer at all.
  server.answer("/health", {200, R"({"version":"   "})"});
  about = static_cast<AboutView*>(push(std::make_unique<AboutView>(model())));
  ASSERT_TRUE(pumpUntil([&] { return about->serverVersion().has_value(); }));
  EXPECT_EQ(about->versions()->server()->shownValue(), QStringLiteral("Unavailable"));
}

// A click followed by a wait longer than kLongPressMs must not push anything; only a press held
// down opens the report page.
TEST_F(InfoScreensTest, OnlyALongPressOnTheVersionsOpensTheReport) {
  auto* about = static_cast<AboutView*>(push(std::make_unique<AboutView>(model())));
  VersionsCard* card = about->versions();
  const int depth = root().navigator().depth();
  QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
  pumpEvents(VersionsCard::kLongPressMs + 100);
  EXPECT_EQ(root().navigator().depth(), depth);
  // The press is held without releasing, and the report is expected to open while it is still
  // down.
  QTest::mousePress(card, Qt::LeftButton, {}, card->rect().center());
  ASSERT_TRUE(pumpUntil([&] { return root().navigator().depth() == depth + 1; }));
  QTest::mouseRelease(card, Qt::LeftButton, {}, card->rect().center());
  EXPECT_NE(qobject_cast<DiagnosticsReportView*>(root().navigator().currentPage()), nullptr);
}

// The top bar's settings action pushes a SettingsView onto this window's navigator, one level
// deeper.
TEST_F(InfoScreensTest, HeaderSettingsActionOpensTheSettingsOfThisWindow) {
  push(std::make_unique<AboutView>(model()));
  const int depth = root().navigator().depth();
  click(find<QWidget>("desktop-top-settings-action"));
  pumpEvents(30);
  EXPECT_EQ(root().navigator().depth(), depth + 1);
  EXPECT_NE(qobject_cast<SettingsView*>(root().navigator().currentPage()), nullptr);
}

TEST_F(InfoScreensTest, AboutFollowsTheLanguageWhileOpen) {
  auto* about = static_cast<AboutView*>(push(std::make_unique<AboutView>(model())));
  // Switching to a right-to-left language while About is open flips its direction and re-reads
  // every text from the current localizations.
  finish(model().setLanguageCode("ur"));
  pumpEvents(30);
  EXPECT_EQ(about->layoutDirection(), Qt::RightToLeft);
  const AppLocalizations& text = root().shell().uiContext()->localizations();
  EXPECT_EQ(about->header()->title(), text.about());
  EXPECT_EQ(find<RoundedButton>("about-privacy")->label(), text.privacy());
  EXPECT_EQ(find<TextBlock>("about-intro")->text(), text.aboutIntro());
}

// Every notices view opens on the assets tab. Each tab shows one selectable text per key, in
// order, whose copied text equals its plain text, with only the source row linked. The texts
// together must hold each licence phrase, with one divider between each pair of texts.
TEST_F(InfoScreensTest, NoticesOpenOnArtAndFontAndEveryTabHoldsFullLicenceTexts) {
  auto* notices =
      static_cast<ThirdPartyNoticesView*>(push(std::make_unique<ThirdPartyNoticesView>()));
  EXPECT_EQ(notices->tab(), NoticeTab::assets);
  struct Case {
    NoticeTab tab;
    QStringList keys;
    QStringList licenceLines;
  };
  const Case cases[] = {
      {NoticeTab::assets, {"montserrat"}, {"SIL OPEN FONT LICENSE Version 1.1"}},
      {NoticeTab::qt,
       {"qt", "qcoro"},
       {"GNU LESSER GENERAL PUBLIC LICENSE", "GNU GENERAL PUBLIC LICENSE",
        "Permission is hereby granted"}},
      {NoticeTab::libraries,
       {"nlohmann-json", "zlib", "sqlite", "icu"},
       {"Permission is hereby granted", "This software is provided 'as-is'", "public domain",
        "Unicode, Inc."}},
  };
  for (const Case& c : cases) {
    notices->selectTab(c.tab);
    pumpEvents(10);
    const QList<SelectableText*> texts = notices->noticeTexts();
    ASSERT_EQ(texts.size(), c.keys.size());
    QString all;
    for (int i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i]->objectName(), QStringLiteral("notice-text-") + c.keys[i]);
      EXPECT_TRUE(texts[i]->textInteractionFlags() & Qt::TextSelectableByMouse);
      texts[i]->selectAll();
      texts[i]->copy();
      EXPECT_EQ(QApplication::clipboard()->text(), texts[i]->toPlainText());
      all += texts[i]->toPlainText();
      // Only the source line is a link.
      const auto links = [&](const char* row) {
        return find<SelectableText>(QStringLiteral("notice-%1-%2").arg(row, c.keys[i]))
            ->toHtml()
            .contains("href=");
      };
      EXPECT_TRUE(links("source"));
      EXPECT_FALSE(links("author"));
      EXPECT_FALSE(links("license"));
    }
    for (const QString& line : c.licenceLines)
      EXPECT_TRUE(all.contains(line)) << line.toStdString();
    // Dividers sit only between texts, so there is one fewer than the keys.
    EXPECT_EQ(notices->findChildren<QWidget*>("notice-divider").size(), c.keys.size() - 1);
  }
  root().navigator().pop();
  // A fresh view starts on assets again, even though the last tab selected was libraries.
  notices = static_cast<ThirdPartyNoticesView*>(push(std::make_unique<ThirdPartyNoticesView>()));
  EXPECT_EQ(notices->tab(), NoticeTab::assets);
}

// A store that has products, for the banners of the purchase states.
class ScriptedPurchaseService : public SupportPurchaseService {
 public:
  // Loading reports unavailable at once, which is the first status the view shows.
  QCoro::Task<> loadProducts() override {
    setState({SupportPurchaseStatus::unavailable, {}, std::nullopt});
    co_return;
  }
  // Purchases do nothing here; states come only from report.
  QCoro::Task<> purchase(QString) override { co_return; }
  // Lets the test push any status to the view through setState.
  void report(SupportPurchaseStatus status) { setState({status, {}, std::nullopt}); }
};

TEST_F(InfoScreensTest, SupportShowsTheUnavailableOfferAndPurchaseStatesAsBanners) {
  // Built without a service argument, the view falls back to its unavailable offer.
  auto* support = static_cast<SupportPurchaseView*>(push(std::make_unique<SupportPurchaseView>()));
  // The first notice brings "unavailable": no banner.
  EXPECT_FALSE(support->shownStatus().has_value());
  EXPECT_EQ(support->banner()->child(), nullptr);
  EXPECT_TRUE(find<QWidget>("support-unavailable-panel")->isVisible());
  EXPECT_EQ(find<TextBlock>("support-unavailable-title")->text(),
            QStringLiteral("Support is unavailable"));
  // Side by side in the wide arrangement, the explanation first.
  const QPoint intro = find<TextBlock>("support-body")->mapTo(support, QPoint(0, 0));
  const QPoint panel = find<QWidget>("support-unavailable-panel")->mapTo(support, QPoint(0, 0));
  EXPECT_LT(intro.x(), panel.x());
  // In the wide layout the panel's top sits 18 pixels above the body text's top.
  EXPECT_EQ(intro.y() - 18, panel.y());
  root().navigator().pop();

  auto scripted = std::make_unique<ScriptedPurchaseService>();
  // The raw pointer is taken before the service is moved into the view, so the test can keep
  // driving it.
  ScriptedPurchaseService* service = scripted.get();
  support = static_cast<SupportPurchaseView*>(
      push(std::make_unique<SupportPurchaseView>(std::move(scripted))));
  struct Case {
    SupportPurchaseStatus status;
    QString key;
    bool error;
  };
  const Case cases[] = {
      {SupportPurchaseStatus::purchasing, "purchasing:Purchase is pending...", false},
      {SupportPurchaseStatus::success, "success:Thank you for supporting Zorvathan.", false},
      {SupportPurchaseStatus::canceled, "canceled:Purchase canceled.", false},
      {SupportPurchaseStatus::failed, "failed:Purchase failed. Please try again.", true},
  };
  for (const Case& c : cases) {
    service->report(c.status);
    ASSERT_NE(support->banner()->child(), nullptr);
    // Each banner's object name is the status and its message joined by a colon.
    EXPECT_EQ(support->banner()->child()->objectName(), c.key);
    // Only the failed status shows an error banner.
    EXPECT_EQ(static_cast<NotificationBanner*>(support->banner()->child())->isError(), c.error);
  }
  screenshot("support_banner_failed_wide_dark_en");
  // Going back to unavailable clears the shown status.
  service->report(SupportPurchaseStatus::unavailable);
  EXPECT_FALSE(support->shownStatus().has_value());
}

TEST_F(InfoScreensTest, SupportStacksTheOfferOnAPhone) {
  // A phone-sized window makes the view narrow, so the panel moves below the text instead of
  // beside it.
  resize(390, 844);
  auto* support = static_cast<SupportPurchaseView*>(push(std::make_unique<SupportPurchaseView>()));
  EXPECT_FALSE(support->isWide());
  const QPoint intro = find<TextBlock>("support-body")->mapTo(support, QPoint(0, 0));
  const QPoint panel = find<QWidget>("support-unavailable-panel")->mapTo(support, QPoint(0, 0));
  EXPECT_LT(intro.y(), panel.y());
}

// Pictures for a person to look at: every screen wide and phone, dark and light, English and a
// right-to-left language; none of their texts may be cut off.
TEST_F(InfoScreensTest, Screenshots) {
  // The health answer gives About a version, and the recorded error gives the diagnostics journal
  // content, so the pictures show filled screens.
  server.answer("/health", {200, R"({"version":"3.1.4"})"});
  AppLog::record(AppErrorCode::savedGamesDb, QStringLiteral("database is locked"));
  struct Shot {
    QString name;
    QSize size;
    int theme;
    QString language;
  };
  // Four shots times four screens give sixteen screenshots, each also checked for cut-off text.
  const Shot shots[] = {
      {"wide_dark_en", {1280, 800}, 0, "en"},
      {"wide_light_ar", {1280, 800}, 11, "ar"},
      {"phone_dark_ur", {390, 844}, 4, "ur"},
      {"phone_light_en", {390, 844}, 7, "en"},
  };
  using Factory = std::function<std::unique_ptr<QWidget>()>;
  const std::vector<std::pair<QString, Factory>> screens{
      {"about", [&] { return std::make_unique<AboutView>(model()); }},
      {"notices", [] { return std::make_unique<ThirdPartyNoticesView>(); }},
      {"diagnostics", [] { return std::make_unique<DiagnosticsReportView>(); }},
      {"support", [] { return std::make_unique<SupportPurchaseView>(); }},
  };
  for (const Shot& shot : shots) {
    resize(shot.size.width(), shot.size.height());
    // Theme and language are each awaited before pushing, so every page is built with the new
    // settings.
    finish(model().setTheme(shot.theme));
    finish(model().setLanguageCode(shot.language));
    for (const auto& [name, make] : screens) {
      QWidget* page = push(make());
      // 150 ms lets layout and any server answers settle before the picture is taken.
      pumpEvents(150);
      screenshot(name + QLatin1Char('_') + shot.name);
      expectNothingCutOff(page);
      // Each page is popped before the next one is pushed, so every screen starts at the same
      // navigator depth.
      root().navigator().pop();
      pumpEvents(20);
    }
  }
}

}  // namespace
}  // namespace zorvathan::testing
