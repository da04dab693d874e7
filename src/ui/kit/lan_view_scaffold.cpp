/*
 * A screen frame that, at each rebuild, asks its parts builder for the step card, actions, role
 * picker and banner message. It lays these out wide or narrow inside a scrolling body and keeps a
 * status banner floating at the top centre. arrange makes the header, and refresh retitles and
 * rebuilds. The banner is replaced only when its message changes and is placed again on every
 * resize. On the first show with a navigator, it registers a back guard so back actions go through
 * handleBack, which either pops the page or runs the exit task. The smaller card and line classes
 * are pieces that builders put into the parts.
 */
#include "ui/kit/lan_view_scaffold.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/platform/recorded_task.h"
#include "ui/kit/layout_helpers.h"
#include "ui/kit/notification_banner.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

LanViewScaffold::LanViewScaffold(TitleText title, QWidget* parent)
    : InfoScreen(true, parent), _title(std::move(title)), _banner(new NotificationBannerSwitcher(this)) {
  _banner->setObjectName(QStringLiteral("lan-status-banner"));
  // The banner only informs; what lies under it stays usable.
  _banner->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LanViewScaffold::arrange(bool wide) {
  setHeader(ScreenHeader::forPage(this, _title(UiContext::of(this)->localizations()), wide));
  setInsets(12, 24);
  // refresh() follows at once and builds the body.
}

void LanViewScaffold::refresh() {
  if (header()) header()->setTitle(_title(UiContext::of(this)->localizations()));
  // The banner is made again in the new language or theme.
  _shownMessage.reset();
  rebuild();
}

void LanViewScaffold::rebuild() {
  // Nothing is built without a builder, or before arrange has made the header.
  if (!_build || !header()) return;
  const bool wide = isWide();
  LanScaffoldParts parts = _build(wide);
  if (parts.introActions) parts.introActions->setObjectName(QStringLiteral("lan-intro-actions"));
  QWidget* intro = parts.showIntroActions ? parts.introActions : nullptr;
  // A role picker that was built but is not shown belongs to no widget, so it is deleted here.
  if (!intro) delete parts.introActions;
  QWidget* content;
  // When wide with the picker, the step card and actions stack on the left and the picker takes
  // the right. Otherwise the step card goes left and the actions right, with an empty widget
  // standing in for missing actions so the split keeps two halves.
  if (wide) {
    QWidget* left =
        intro ? widgetColumn({parts.stepCard, parts.actionSection}, 20, true) : parts.stepCard;
    QWidget* right = intro ? intro : parts.actionSection;
    auto* split = new WideSplitLayout(left, right ? right : new QWidget, 24);
    split->setObjectName(QStringLiteral("lan-wide-layout"));
    content = split;
  } else {
    // Narrow: one column; widgetColumn drops the null actions or picker.
    content = widgetColumn({parts.stepCard, parts.actionSection, intro}, 20, true);
  }
  setBody(new ShadowRoom(new ThinScrollArea(content)));
  UiContext::announce(body());
  _showOverlayMessage(parts.overlayMessage);
}

void LanViewScaffold::handleBack() {
  // With no test set, back always pops. When the test fails, the exit task runs instead, and
  // without an exit task nothing happens.
  if (!_canPop || _canPop()) {
    if (Navigator* navigator = Navigator::of(this)) navigator->pop();
    return;
  }
  if (_onExit) runRecorded(_onExit);
}

void LanViewScaffold::_installBackGuard() {
  // Installed once per scaffold. The guard is installed at show time because the navigator is
  // looked up from this widget; if none is found, the next show tries again.
  if (_backGuardInstalled) return;
  Navigator* navigator = Navigator::of(this);
  if (!navigator) return;
  _backGuardInstalled = true;
  // The guard may outlive the scaffold; through the QPointer, a call after deletion does nothing.
  navigator->setBackGuard(this, [self = QPointer<LanViewScaffold>(this)] {
    if (self) self->handleBack();
  });
}

void LanViewScaffold::_showOverlayMessage(const std::optional<LanOverlayMessage>& message) {
  // The same message again keeps its banner, so that a rebuild does not replay the transition.
  if (message == _shownMessage && (_banner->child() != nullptr) == message.has_value()) return;
  _shownMessage = message;
  if (!message) {
    _banner->setChild(nullptr);
    return;
  }
  // The spinner stands for waiting states; otherwise the icon shows whether this is an error.
  QWidget* leading = message->showSpinner
                         ? static_cast<QWidget*>(new NotificationBannerSpinner)
                         : static_cast<QWidget*>(new NotificationBannerIcon(message->isError));
  const UiContext* ui = UiContext::of(this);
  auto* body = new TextBlock(message->body);
  body->setObjectName(QStringLiteral("lan-status-banner-body"));
  body->setTextFont(ui->font(14));
  body->setColor(NotificationBannerColors::of(ui->theme()).body);
  auto* banner = new NotificationBanner(leading, message->title, body, {}, message->isError);
  banner->setObjectName(QStringLiteral("lan-status-banner-card"));
  _banner->setChild(banner);
  UiContext::announce(_banner);
  // Placed again because the banner's height depends on its new text.
  _placeBanner();
}

void LanViewScaffold::_placeBanner() {
  // Width is capped at the banner's maximum and centred at the top. Height comes from
  // heightForWidth, and a negative answer is treated as 0.
  const int w = std::min(width(), NotificationBanner::kMaxWidth);
  const int h = _banner->heightForWidth(w);
  _banner->setGeometry((width() - w) / 2, 0, w, std::max(h, 0));
  _banner->raise();
}

void LanViewScaffold::resizeEvent(QResizeEvent* event) {
  InfoScreen::resizeEvent(event);
  // Placed after the base handler, using the new width.
  _placeBanner();
}

void LanViewScaffold::showEvent(QShowEvent* event) {
  InfoScreen::showEvent(event);
  _installBackGuard();
}

LanStepCard::LanStepCard(const UiContext& ui, const QString& title, QWidget* content,
                         QWidget* parent)
    : PanelCard(nullptr, 18, 12, parent) {
  auto* heading = new TextBlock(title);
  heading->setObjectName(QStringLiteral("lan-step-title"));
  heading->setTextFont(ui.font(20, QFont::Bold));
  heading->setColor(primaryTextColor(ui.theme()));
  setChild(widgetColumn({heading, content}, 14, true));
}

LanHintCard::LanHintCard(const UiContext& ui, const QString& title, const QString& body,
                         int maxLines, QWidget* parent)
    : QWidget(parent), _body(new TextBlock(body)) {
  auto* heading = new TextBlock(title);
  heading->setTextFont(ui.font(16, QFont::Bold));
  heading->setColor(primaryTextColor(ui.theme()));
  _body->setTextFont(ui.font(14));
  _body->setColor(secondaryTextColor(ui.theme()));
  // Without a limit the body is clipped by the card rather than cut off with an ellipsis.
  _body->setMaxLines(maxLines);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 12, 14, 12);
  layout->setSpacing(6);
  layout->addWidget(heading);
  layout->addWidget(_body);
}

void LanHintCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const AppTheme& theme = appThemeOf(this);
  painter.setPen(QPen(withAlpha(primaryTextColor(theme), 0.12), 1));
  painter.setBrush(withAlpha(toQColor(GamePalette::of(theme).panel), 0.55));
  // The half-pixel inset puts the 1-pixel outline on whole pixels and inside the widget.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

LanInfoLine::LanInfoLine(const UiContext& ui, const QString& label, const QString& value,
                         QWidget* parent)
    : QWidget(parent) {
  const AppTheme& theme = ui.theme();
  // Label and value are HTML-escaped so any markup in them shows as text; colours go in by name.
  auto* text = new QLabel(QStringLiteral("<span style=\"color:%1; font-weight:600\">%2: </span>"
                                         "<span style=\"color:%3\">%4</span>")
                              .arg(secondaryTextColor(theme).name(), label.toHtmlEscaped(),
                                   primaryTextColor(theme).name(), value.toHtmlEscaped()));
  text->setTextFormat(Qt::RichText);
  text->setWordWrap(true);
  text->setFont(ui.font(16));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(text);
}

}  // namespace zorvathan
