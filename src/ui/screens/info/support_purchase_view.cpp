/*
 * Builds the support screen from two columns plus a floating status banner. The intro column holds
 * the explanation and an optional note; the actions column holds the unavailable message and one
 * button per store product. The service drives the rest: its changed signal reaches
 * onServiceChanged. That method shows a banner only when the status differs from the last one
 * seen, then rebuilds the product buttons from the service's current state. A single-shot timer
 * clears the banner after kStatusMessageMs. _shownStatus records what the banner shows, so refresh
 * can redraw it after a language or theme change. arrange places the two columns side by side or
 * stacked, depending on width.
 */
#include "ui/screens/info/support_purchase_view.h"

#include <QTimer>
#include <QVBoxLayout>

#include "core/platform/recorded_task.h"
#include "l10n/app_localizations.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/layout_helpers.h"
#include "ui/kit/notification_banner.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// Fixed English names, used only as the prefix of the banner's object name, so a banner can be
// found by its status as well as its message.
QString statusName(SupportPurchaseStatus status) {
  switch (status) {
    case SupportPurchaseStatus::idle: return QStringLiteral("idle");
    case SupportPurchaseStatus::unavailable: return QStringLiteral("unavailable");
    case SupportPurchaseStatus::purchasing: return QStringLiteral("purchasing");
    case SupportPurchaseStatus::success: return QStringLiteral("success");
    case SupportPurchaseStatus::failed: return QStringLiteral("failed");
    case SupportPurchaseStatus::canceled: return QStringLiteral("canceled");
  }
  return {};
}

// Stacks the widgets top to bottom with no margins or spacing, adding the given gap only after
// entries whose gap is positive. A final stretch gathers spare height at the bottom. Example: {{a,
// 15}, {b, 0}} gives a, 15 px, b, stretch. The holder is returned without a parent.
QWidget* stack(std::initializer_list<std::pair<QWidget*, int>> items) {
  auto* holder = new QWidget;
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (const auto& [widget, gapAfter] : items) {
    layout->addWidget(widget);
    if (gapAfter > 0) layout->addSpacing(gapAfter);
  }
  layout->addStretch(1);
  return holder;
}

}  // namespace

// When no service is passed in, the platform's own is created, so _service is set before any
// member function uses it.
SupportPurchaseView::SupportPurchaseView(std::unique_ptr<SupportPurchaseService> service,
                                         QWidget* parent)
    : InfoScreen(true, parent),
      _service(service ? std::move(service) : createSupportPurchaseService()),
      _hideTimer(new QTimer(this)) {
  setObjectName(QStringLiteral("support-purchase-view"));
  // Single-shot, so each message hides once. showStatusMessage stops and restarts the timer,
  // giving every new message the full kStatusMessageMs (4000 ms).
  _hideTimer->setSingleShot(true);
  _hideTimer->setInterval(kStatusMessageMs);
  // Clears the remembered status as well as the banner. Otherwise the next refresh would call
  // showStatusMessage and bring back a message that has already timed out.
  connect(_hideTimer, &QTimer::timeout, this, [this] {
    _shownStatus.reset();
    _banner->setChild(nullptr);
  });

  _body = new TextBlock;
  _body->setObjectName(QStringLiteral("support-body"));
  _note = new TextBlock;
  _note->setObjectName(QStringLiteral("support-optional-note"));
  _note->setAlignment(Qt::AlignCenter);
  // stack returns an unparented holder, so the column is parented to the view right away. It is
  // then owned and deleted with the view even before arrange places it.
  _introColumn = stack({{new PanelCard(_body, 18), 15}, {_note, 0}});
  _introColumn->setParent(this);

  _unavailableTitle = new TextBlock;
  _unavailableTitle->setObjectName(QStringLiteral("support-unavailable-title"));
  _unavailableBody = new TextBlock;
  _unavailableBody->setObjectName(QStringLiteral("support-unavailable-body"));
  auto* message = stack({{_unavailableTitle, 10}, {_unavailableBody, 0}});
  auto* messagePanel = new PanelCard(message, 18);
  messagePanel->setObjectName(QStringLiteral("support-unavailable-panel"));
  _products = new QWidget;
  // The layout is installed on _products so that rebuildActions can reach it later through
  // layout().
  new QVBoxLayout(_products);
  _products->layout()->setContentsMargins(0, 0, 0, 0);
  _actionsColumn = stack({{messagePanel, 15}, {_products, 0}});
  _actionsColumn->setParent(this);

  _banner = new NotificationBannerSwitcher(this);
  _banner->setObjectName(QStringLiteral("support-status-banner"));
  _banner->setAttribute(Qt::WA_TransparentForMouseEvents, false);

  // The first state the service reports (unavailable here) is no news: no banner for it.
  _lastStatus = SupportPurchaseStatus::unavailable;
  // Connected before the product load starts, so a change the service reports during or after
  // loading reaches onServiceChanged.
  connect(_service.get(), &SupportPurchaseService::changed, this,
          &SupportPurchaseView::onServiceChanged);
  runRecorded([&] { return _service->loadProducts(); });
  // Builds the buttons for whatever products the service holds now. Later changes rebuild them
  // through onServiceChanged.
  rebuildActions();
}

// Stops the timer and drops every connection from the service to this view. The service outlives
// this body until the members are destroyed, and a late changed signal or timeout must not reach a
// view that is being torn down.
SupportPurchaseView::~SupportPurchaseView() {
  _hideTimer->stop();
  disconnect(_service.get(), nullptr, this, nullptr);
}

void SupportPurchaseView::arrange(bool wide) {
  // The columns are parented back to the view before they are wrapped in a new layout, so each
  // arrange starts from the same owner.
  _introColumn->setParent(this);
  _actionsColumn->setParent(this);
  setHeader(ScreenHeader::forPage(
      this, UiContext::of(this)->localizations().supportDevelopmentTitle(), wide));
  setInsets(12, 24);
  QWidget* content;
  if (wide) {
    // Wide layouts put the intro and the actions side by side with a 24 px gap. Narrow ones stack
    // them with 20 px between them.
    content = new WideSplitLayout(_introColumn, _actionsColumn, 24);
  } else {
    content = stack({{_introColumn, 20}, {_actionsColumn, 0}});
  }
  setBody(new ShadowRoom(new ThinScrollArea(content)));
  // A widget whose parent is changed is hidden by Qt, so both columns are shown again after being
  // placed.
  _introColumn->show();
  _actionsColumn->show();
  // Raised last so the newly built body does not cover the banner.
  _banner->raise();
}

// Reapplies every text, font and colour from the current context. It runs again after a language
// or theme change and only touches widgets that already exist.
void SupportPurchaseView::refresh() {
  const UiContext* context = UiContext::of(this);
  const AppLocalizations& text = context->localizations();
  const AppTheme& theme = context->theme();
  if (header()) header()->setTitle(text.supportDevelopmentTitle());
  _body->setText(text.supportDevelopmentBody());
  _body->setTextFont(context->font(16));
  _body->setColor(secondaryTextColor(theme));
  _note->setText(text.supportOptionalNote());
  _note->setTextFont(context->font(15));
  // The note uses the caption colour at 72 % of its own opacity. For example, a caption alpha of
  // 0.5 becomes 0.36.
  _note->setColor(withAlpha(captionColor(theme), 0.72 * captionColor(theme).alphaF()));
  _unavailableTitle->setText(text.supportUnavailableTitle());
  _unavailableTitle->setTextFont(context->font(18, QFont::Bold));
  _unavailableTitle->setColor(primaryTextColor(theme));
  _unavailableBody->setText(text.supportUnavailableBody());
  _unavailableBody->setTextFont(context->font(16));
  _unavailableBody->setColor(secondaryTextColor(theme));
  // Rebuilds the banner in the new language. This also restarts the hide timer, so the message
  // stays a full interval from the refresh.
  if (_shownStatus) showStatusMessage(*_shownStatus);
  _banner->raise();
}

void SupportPurchaseView::rebuildActions() {
  // Stores that offer products get one button per product; this platform's store has none.
  QLayout* layout = _products->layout();
  // Empties the layout by taking item 0 until none is left, deleting each button and then its
  // layout item.
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const SupportPurchaseProduct& product : _service->state().products) {
    RoundedButtonOptions options;
    options.fixedHeight = true;
    // The caption is the title alone when the price is empty, otherwise "title · price".
    auto* button = new RoundedButton(
        product.price.isEmpty() ? product.title
                                : product.title + QStringLiteral(" · ") + product.price,
        [this, id = product.id] { runRecorded([&] { return _service->purchase(id); }); }, options);
    button->setObjectName(QStringLiteral("support-product-") + product.id);
    layout->addWidget(button);
  }
  // Hidden while there are no products, so the empty container adds nothing under the message
  // panel.
  _products->setVisible(!_service->state().products.isEmpty());
}

void SupportPurchaseView::onServiceChanged() {
  const SupportPurchaseStatus status = _service->state().status;
  // Only a status change shows a message. A change signal that keeps the same status, such as a
  // product list update, rebuilds the buttons without re-showing or prolonging the banner.
  if (status != _lastStatus) showStatusMessage(status);
  _lastStatus = status;
  rebuildActions();
}

// Also called from refresh with the status already shown, so it must be able to replace its own
// banner.
void SupportPurchaseView::showStatusMessage(SupportPurchaseStatus status) {
  _hideTimer->stop();
  // Returns before any banner exists when the view is neither visible nor parented. The timer is
  // already stopped and _shownStatus keeps its old value.
  if (!isVisible() && !parentWidget()) return;
  const AppLocalizations& text = UiContext::of(this)->localizations();
  QString message;
  QWidget* leading = nullptr;
  bool error = false;
  const QColor icon = NotificationBannerColors::of(appThemeOf(this)).icon;
  switch (status) {
    case SupportPurchaseStatus::purchasing:
      message = text.supportPurchasePending();
      leading = new NotificationBannerSpinner;
      break;
    case SupportPurchaseStatus::success:
      message = text.supportPurchaseSuccess();
      leading = new IconView(AppIcons::check(icon));
      break;
    case SupportPurchaseStatus::canceled:
      message = text.supportPurchaseCanceled();
      leading = new NotificationBannerIcon(false);
      break;
    case SupportPurchaseStatus::failed:
      message = text.supportPurchaseFailed();
      leading = new NotificationBannerIcon(true);
      error = true;
      break;
    // These two produce no message, which the empty-message branch below turns into clearing the
    // banner.
    case SupportPurchaseStatus::idle:
    case SupportPurchaseStatus::unavailable: break;
  }
  // An empty message clears both the remembered status and the banner, so refresh will not show
  // anything for it.
  if (message.isEmpty()) {
    _shownStatus.reset();
    _banner->setChild(nullptr);
    return;
  }
  _shownStatus = status;
  auto* banner = new NotificationBanner(leading, message, nullptr, {}, error);
  // For example, "failed:" followed by the localized failure text.
  banner->setObjectName(statusName(status) + QLatin1Char(':') + message);
  _banner->setChild(banner);
  placeBanner();
  _hideTimer->start();
}

void SupportPurchaseView::placeBanner() {
  // Centres the banner at the top, no wider than the view or the banner's cap. For example, a 1000
  // px view and a 600 px cap give x = 200 and width 600.
  const int w = std::min(width(), NotificationBanner::kMaxWidth);
  const int h = _banner->heightForWidth(w);
  // heightForWidth can return -1 when no height depends on width, so the height is clamped to
  // zero.
  _banner->setGeometry((width() - w) / 2, 0, w, std::max(h, 0));
  _banner->raise();
}

void SupportPurchaseView::resizeEvent(QResizeEvent* event) {
  // The base class resizes first, then the banner is recentred for the new width.
  InfoScreen::resizeEvent(event);
  placeBanner();
}

}  // namespace zorvathan
