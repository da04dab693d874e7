/*
 * Shows the about screen on top of InfoScreen. The constructor builds every part once, parents it
 * to the view and hides it. Each arrange takes the parts back and places them in a new wide or
 * narrow body. refresh writes the localized texts and colours. The server version is fetched once,
 * from the first arrange, by loadServerVersion, which stores the answer and refreshes. The
 * versions card's long press and the notices button push other screens through the Navigator.
 */
#include "ui/screens/info/about_view.h"

#include <QDesktopServices>
#include <QUrl>
#include <QVBoxLayout>

#include "core/game/app_model.h"
#include "core/online/backend_api_client.h"
#include "core/platform/app_build_versions.h"
#include "core/platform/recorded_task.h"
#include "core/platform/site_links.h"
#include "core/platform/store_services.h"
#include "l10n/app_localizations.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/backgrounds.h"
#include "ui/kit/layout_helpers.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/screens/info/about_parts.h"
#include "ui/screens/info/diagnostics_report_view.h"
#include "ui/screens/info/third_party_notices_view.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// The button starts without a label; refresh sets it. An empty key leaves the object name unset.
RoundedButton* linkButton(const QString& key, StyledIconBadge* badge,
                          std::function<void()> onPressed) {
  RoundedButtonOptions options;
  options.fontSize = 16;
  options.iconGap = 10;
  options.fixedHeight = true;
  auto* button = new RoundedButton({}, std::move(onPressed), options);
  button->setLeading(badge);
  if (!key.isEmpty()) button->setObjectName(key);
  return button;
}

// Stacks the non-null widgets, each followed by its gap when the gap is positive. A null entry is
// skipped with its gap, and the final stretch keeps the stack at the top.
QWidget* column(std::initializer_list<std::pair<QWidget*, int>> items) {
  auto* holder = new QWidget;
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (const auto& [widget, gapAfter] : items) {
    if (!widget) continue;
    layout->addWidget(widget);
    if (gapAfter > 0) layout->addSpacing(gapAfter);
  }
  layout->addStretch(1);
  return holder;
}

}  // namespace

AboutView::AboutView(AppModel& appModel, QWidget* parent)
    : InfoScreen(true, parent), _appModel(&appModel) {
  setObjectName(QStringLiteral("about-view"));
  _intro = new TextBlock;
  _intro->setObjectName(QStringLiteral("about-intro"));
  _introCard = new PanelCard(_intro, 18);
  _versions = new VersionsCard([this] { openDiagnosticsReport(); });
  // App and engine versions are known at once; the server column stays at "..." until
  // loadServerVersion answers.
  _versions->app()->setValue(AppBuildVersions::appVersion());
  _versions->engine()->setValue(BackendApiClient::reportEngineVersion);
  _website = linkButton(QStringLiteral("about-website"), AppIcons::styledWebsite(),
                        [this] { openSitePage(siteWebsitePath); });
  _privacy = linkButton(QStringLiteral("about-privacy"), AppIcons::styledPrivacy(),
                        [this] { openSitePage(sitePrivacyPath); });
  _notices = linkButton(QStringLiteral("about-notices"), AppIcons::styledNotices(), [this] {
    if (Navigator* navigator = Navigator::of(this)) {
      runRecorded([&] { return navigator->push(std::make_unique<ThirdPartyNoticesView>()); });
    }
  });
  _contributors = linkButton(QStringLiteral("about-contributors"), AppIcons::styledContributors(),
                             [this] { openSitePage(siteSupportersPath); });
  // Only platforms with a store listing offer to rate the app.
  if (supportsStoreListing()) {
    _rate = linkButton(QStringLiteral("about-rate"), AppIcons::styledRate(),
                       [] { runRecorded([&] { return StoreReviewService::openStoreListing(); }); });
  }
  // Parented to the view and hidden until arrange places them, so parts left out of a layout still
  // belong to this view.
  for (QWidget* part : parts()) {
    part->setParent(this);
    part->hide();
  }
}

QList<QWidget*> AboutView::parts() const {
  QList<QWidget*> all{_introCard, _versions, _website, _privacy, _notices, _contributors};
  if (_rate) all.append(_rate);
  return all;
}

void AboutView::arrange(bool wide) {
  // Every part is made a child of this view again before being placed, so each arrange reuses the
  // same widgets.
  for (QWidget* part : parts()) part->setParent(this);
  setHeader(ScreenHeader::forPage(this, UiContext::of(this)->localizations().about(), wide));
  // The header gap follows text scale; 1.2 gives 18 px.
  setHeaderGap(int(15 * UiContext::of(this)->textScale()));
  backdrop()->setShowEdgeOrnaments(wide);
  setInsets(12, 24);

  QWidget* content;
  if (wide) {
    // Wide: intro and versions on the left, the link buttons on the right, 24 px apart; the rate
    // button adds its 15 px gap only when it exists.
    content = new WideSplitLayout(column({{_introCard, 20}, {_versions, 0}}),
                                  column({{_website, 15},
                                          {_rate, _rate ? 15 : 0},
                                          {_privacy, 15},
                                          {_notices, 15},
                                          {_contributors, 0}}),
                                  24);
  } else {
    // Narrow: the website link comes first, and the intro card is left out on a phone-sized
    // viewport.
    const bool intro = !isPhoneViewport(this);
    content = column({{_website, 20},
                      {intro ? _introCard : nullptr, intro ? 20 : 0},
                      {_versions, 20},
                      {_rate, _rate ? 15 : 0},
                      {_privacy, 15},
                      {_notices, 15},
                      {_contributors, 0}});
  }
  setBody(new ShadowRoom(new ThinScrollArea(content)));
  for (QWidget* part : parts()) part->show();
  // Set after show() above, which also showed the intro card; otherwise the card would appear as a
  // loose child on phones.
  _introCard->setVisible(wide || !isPhoneViewport(this));
  // One request per opening of the screen, whatever rebuilds follow.
  if (!_serverAsked) {
    _serverAsked = true;
    runRecorded([&] { return loadServerVersion(); });
  }
}

void AboutView::refresh() {
  const UiContext* context = UiContext::of(this);
  const AppLocalizations& text = context->localizations();
  const AppTheme& theme = context->theme();
  if (header()) header()->setTitle(text.about());
  _intro->setText(text.aboutIntro());
  _intro->setTextFont(context->font(18, QFont::Bold));
  _intro->setColor(primaryTextColor(theme));
  _versions->app()->setLabel(text.appVersionLabel());
  _versions->engine()->setLabel(text.engineVersionLabel());
  _versions->server()->setLabel(text.serverVersionLabel());
  // Untouched until the server answered. An answer without a version shows the localized
  // unavailable text, and "..." remains before any answer.
  if (_serverVersion) {
    _versions->server()->setValue(_serverVersion->value_or(text.serverVersionUnavailable()));
  }
  _website->setLabel(text.appWebsite());
  _privacy->setLabel(text.privacy());
  _notices->setLabel(text.thirdPartyNotices());
  _contributors->setLabel(text.onboardingSupportersLink());
  if (_rate) _rate->setLabel(text.rateAppTitle());
}

QCoro::Task<> AboutView::loadServerVersion() {
  // The view may be destroyed during the await; the QPointer reports it, while the client is local
  // and is disposed either way.
  QPointer<AboutView> self(this);
  auto client = std::make_unique<BackendApiClient>();
  QCoro::Task<std::optional<QString>> asking = client->fetchServerVersion();
  const std::optional<QString> version = co_await std::move(asking);
  client->dispose();
  // With the view gone, no member is touched and the answer is dropped.
  if (!self) co_return;
  _serverVersion = version;
  refresh();
}

void AboutView::openSitePage(const char* path) {
  // _appModel is a QPointer and reads null once the model is gone; then no page opens.
  if (!_appModel) return;
  const QString language = UiContext::of(this)->localizations().languageCode();
  // The address joins the site origin with the page path and passes the UI language and the user's
  // theme name.
  const QString url = appSiteUrl(productSiteOrigin() + QLatin1String(path), language,
                                 _appModel->preferences().themeName());
  // Without a browser nothing visible happens; the screen stays as it is.
  QDesktopServices::openUrl(QUrl(url));
}

// Does nothing without a Navigator above this view; otherwise it pushes a fresh report screen.
void AboutView::openDiagnosticsReport() {
  if (Navigator* navigator = Navigator::of(this)) {
    runRecorded([&] { return navigator->push(std::make_unique<DiagnosticsReportView>()); });
  }
}

}  // namespace zorvathan
