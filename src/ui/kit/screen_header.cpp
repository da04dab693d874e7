/*
 * Draws each screen's title bar and, in the wide layout, a row of docs and settings buttons that
 * push registered pages onto the enclosing navigator. ScreenHeader recomputes three slots (back,
 * title, right) on every resize, places the back chevron, any trailing widget and the
 * DesktopTopActions in them, and paints the title itself into the title slot. DesktopTopActions
 * updates its button labels in refresh, rebuilding options and icons when the viewport class
 * changes, and lays the buttons out in resizeEvent. Both widgets rerun their layout on UiContext
 * change and layout-direction events, and mirror geometry for right-to-left through placed.
 */
#include "ui/kit/screen_header.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "core/platform/recorded_task.h"
#include "l10n/app_localizations.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/style_helpers.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// Function-local statics hold the registered page factories, which every DesktopTopActions shares
// and which stay empty until setTutorialPage or setSettingsPage runs.
DesktopTopActions::PageFactory& tutorialFactory() {
  static DesktopTopActions::PageFactory factory;
  return factory;
}
DesktopTopActions::PageFactory& settingsFactory() {
  static DesktopTopActions::PageFactory factory;
  return factory;
}

// The back chevron: a bare glyph in the theme's icon colour, pointing towards the start of the
// reading direction.
class BackChevron : public QAbstractButton {
 public:
  explicit BackChevron(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
  }

  void setGlyphSize(double size) {
    // Skips the repaint when the size is unchanged, since the header sets it on every layout pass.
    if (size == _glyph) return;
    _glyph = size;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const double half = _glyph / 2;
    // dir flips the x offsets so the chevron's tip faces left in left-to-right layouts and right
    // in right-to-left ones.
    const double dir = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    QPainterPath path;
    // Three-point stroke: arm ends 0.25 half-glyph past centre and the tip 0.35 back; for the
    // default 24 that is 3 and 4.2 px horizontally and 7.2 px vertically.
    path.moveTo(c.x() + dir * half * 0.25, c.y() - half * 0.6);
    path.lineTo(c.x() - dir * half * 0.35, c.y());
    path.lineTo(c.x() + dir * half * 0.25, c.y() + half * 0.6);
    QColor colour = iconColor(appThemeOf(this));
    if (isDown()) colour = alphaTimes(colour, 0.6);
    painter.setPen(
        QPen(colour, std::max(1.5, _glyph / 10), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
  }

 private:
  double _glyph = 24;
};

// Left-to-right geometry mirrored for right-to-left languages.
QRect placed(const QWidget* widget, const QRectF& box) {
  // Rounds the box outward to whole pixels and mirrors it within the widget's rect in
  // right-to-left, so layout code can reason in left-to-right terms.
  return QStyle::visualRect(widget->layoutDirection(), widget->rect(), box.toAlignedRect());
}

}  // namespace

// ---- DesktopTopActions ----

DesktopTopActions::DesktopTopActions(bool showDocs, bool showSettings, QWidget* parent)
    : QWidget(parent), _showDocs(showDocs), _showSettings(showSettings) {
  // Builds docs first, then settings, skipping any not shown; this order fixes their start-to-end
  // placement in resizeEvent.
  for (bool docs : {true, false}) {
    if (docs ? !_showDocs : !_showSettings) continue;
    Action action;
    action.docs = docs;
    action.container = new QWidget(this);
    action.container->setObjectName(docs ? "desktop-top-docs-container"
                                         : "desktop-top-settings-container");
    action.button = new RoundedButton(
        {}, [this, docs] { open(docs); }, {}, action.container);
    action.button->setObjectName(docs ? "desktop-top-docs-action" : "desktop-top-settings-action");
    _actions.push_back(action);
  }
  refresh();
}

void DesktopTopActions::setTutorialPage(PageFactory factory) {
  // Replaces the factory for every DesktopTopActions, existing or future, since open reads it at
  // press time.
  tutorialFactory() = std::move(factory);
}

void DesktopTopActions::setSettingsPage(PageFactory factory) {
  settingsFactory() = std::move(factory);
}

double DesktopTopActions::actionWidth(double available, int count, double textScale, bool phone) {
  // Phone layouts, an unbounded (negative) width and an empty row all fall back to 180 scaled.
  if (phone || available < 0 || count == 0) return 180 * textScale;
  const double gap = count == 2 ? 10 * textScale : 0;
  // Splits the room minus the gap between two actions evenly, clamped to 44..200 scaled; e.g. 500
  // px, two actions at scale 1: (500-10)/2 = 245, clamped to 200.
  return std::clamp((available - gap) / count, 44 * textScale, 200 * textScale);
}

void DesktopTopActions::open(bool docs) {
  const PageFactory& factory = docs ? tutorialFactory() : settingsFactory();
  Navigator* navigator = Navigator::of(this);
  // Nothing happens when no page is registered or the widget is not under a navigator.
  if (!factory || !navigator) return;
  // The page's result is of no interest here; the task finishes on its own.
  runRecorded([&] { return navigator->push(factory()); });
}

void DesktopTopActions::refresh() {
  const UiContext* context = UiContext::of(this);
  const AppLocalizations& text = context->localizations();
  const bool phone = isPhoneViewport(this);
  // _phone is empty on the first run and after a context change, so options and icons are rebuilt
  // then; otherwise only the labels are updated.
  const bool iconsChanged = _phone != phone;
  _phone = phone;
  for (Action& action : _actions) {
    action.button->setLabel(action.docs ? text.docs() : text.settings());
    if (!iconsChanged) continue;
    RoundedButtonOptions options;
    options.height = 44 * context->textScale();
    options.fontSize = 16;
    options.showLabel = !phone;
    options.iconGap = 7;
    options.horizontalPadding = 10;
    options.padVertically = false;
    options.maxLines = 1;
    action.button->setOptions(options);
    // Phone buttons show only an icon, tinted per action through headerGlyphColor; desktop buttons
    // use the styled icons beside their labels.
    if (phone) {
      const QRgb glyph = action.docs ? 0xFF64D2B4 : 0xFFB4B4DC;
      const QColor colour = headerGlyphColor(context->theme(), QColor::fromRgba(glyph));
      action.button->setLeading(new IconView(action.docs ? AppIcons::docs(colour, 24, 1.35)
                                                         : AppIcons::settings(colour, 24, 1.35)));
    } else {
      action.button->setLeading(action.docs ? AppIcons::styledDocs() : AppIcons::styledSettings());
    }
  }
  // The size hint depends on the viewport class, so the layout is asked to query it again, and the
  // buttons are placed at once without waiting for a resize.
  updateGeometry();
  resizeEvent(nullptr);
}

QSize DesktopTopActions::sizeHint() const {
  const double s = UiContext::of(this)->textScale();
  const int n = actionCount();
  if (n == 0) return {0, 0};
  // Assumes full desktop actions (200 scaled) or phone squares (44) with a 10 gap between two,
  // e.g. two desktop actions at scale 1 give 410 × 44.
  const double each = isPhoneViewport(this) ? 44 * s : 200 * s;
  return QSize(int(std::ceil(n * each + (n - 1) * 10 * s)), int(std::ceil(44 * s)));
}

void DesktopTopActions::resizeEvent(QResizeEvent*) {
  const int n = actionCount();
  if (n == 0) return;
  const double s = UiContext::of(this)->textScale();
  const bool phone = isPhoneViewport(this);
  const double a = 44 * s;
  const double gap = n == 2 ? 10 * s : 0;
  const double widest = actionWidth(width(), n, s, phone);
  // Each action is at least `a` wide and at most its share (a square on phones); when the row
  // lacks room the actions shrink alike.
  double each = phone ? a : std::max(a, widest);
  // E.g. two desktop actions in 80 px: widest clamps to 44, 2 × 44 + 10 = 98 exceeds 80, so each
  // becomes (80-10)/2 = 35.
  if (n * each + gap > width()) each = std::max(0.0, (width() - gap) / n);
  // A row only as wide as its content, at the end of the space.
  double x = width() - (n * each + gap);
  const double y = (height() - a) / 2;
  for (Action& action : _actions) {
    const QRectF box(x, y, each, a);
    action.container->setGeometry(placed(this, box));
    // The button fills its container, which already carries the mirrored geometry.
    action.button->setGeometry(0, 0, action.container->width(), action.container->height());
    x += each + gap;
  }
}

bool DesktopTopActions::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType()) {
    // Clearing _phone makes refresh rebuild options and icons, which depend on the theme and the
    // text scale.
    _phone.reset();
    refresh();
  } else if (event->type() == QEvent::LayoutDirectionChange) {
    // Only positions depend on direction, so placement is redone without refreshing.
    resizeEvent(nullptr);
  } else if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
    // Reparenting or showing can put the widget in another viewport class; refresh runs only when
    // that differs from the class the icons were built for.
    if (_phone != isPhoneViewport(this)) refresh();
  }
  return QWidget::event(event);
}

// ---- ScreenHeader ----

ScreenHeader::ScreenHeader(const QString& title, std::function<void()> onBack, QWidget* trailing,
                           const ScreenHeaderOptions& options, QWidget* parent)
    : QWidget(parent), _title(title), _options(options), _back(new BackChevron(this)) {
  _back->setVisible(options.showBack);
  _back->setAccessibleName(UiContext::of(this)->localizations().back());
  connect(_back, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] {
    // An empty onBack makes a click on the chevron do nothing.
    if (onBack) onBack();
  });
  auto* givenActions = qobject_cast<DesktopTopActions*>(trailing);
  // When the wide layout asks for actions, trailing is either the actions themselves or gets
  // deleted, so no separate component remains beside built actions.
  if (options.wideLayout && (options.showDocs || options.showSettings)) {
    if (givenActions) {
      _actions = givenActions;
    } else {
      _actions = new DesktopTopActions(options.showDocs, options.showSettings);
      delete trailing;
      trailing = nullptr;
    }
  } else if (givenActions) {
    // Top actions are shown only when the header is asked for them.
    delete givenActions;
    trailing = nullptr;
  }
  // Reparenting also gives this header ownership of actions created here.
  if (_actions) _actions->setParent(this);
  // Actions passed as trailing are not also tracked as _trailing, which keeps the two apart in
  // layout.
  if (trailing && trailing != _actions) {
    _trailing = trailing;
    trailing->setParent(this);
  }
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ScreenHeader::setTitle(const QString& title) {
  if (title == _title) return;
  _title = title;
  // The wide right slot depends on whether the title is empty, so the slots are recomputed before
  // repainting.
  resizeEvent(nullptr);
  update();
}

double ScreenHeader::scale() const {
  return UiContext::of(this)->textScale();
}

double ScreenHeader::barHeight() const {
  const double s = scale();
  if (_options.wideLayout) return 52 * s;
  // E.g. compact, no height option, scale 1.2: 36 × 1.2 = 43.2, which the size hints round up to
  // 44.
  return _options.height.value_or(isCompactViewport(this) ? 36.0 : 41.0) * s;
}

QFont ScreenHeader::titleFont() const {
  const double size = _options.wideLayout ? 26.0 : _options.titleFontSize.value_or(20.0);
  return UiContext::of(this)->font(size, QFont::Bold);
}

QSize ScreenHeader::sizeHint() const {
  return QSize(400, int(std::ceil(barHeight())));
}

QSize ScreenHeader::minimumSizeHint() const {
  return QSize(0, int(std::ceil(barHeight())));
}

void ScreenHeader::layoutWide() {
  const double s = scale();
  const double w = width();
  const double h = barHeight();
  const bool extra = !_trailing.isNull();
  const bool actions = _actions && _actions->actionCount() > 0;
  const double back = _options.showBack ? 48 * s : 0;
  double desired = 48 * s;
  if (extra || actions) {
    // Desired right width: 240 scaled for a component, plus 410 or 200 scaled for two or one
    // actions, joined by an unscaled 10 when both are present.
    double wide = extra ? 240 * s : 0;
    if (actions) {
      if (wide > 0) wide += 10;
      wide += (_actions->actionCount() == 2 ? 410 : 200) * s;
    }
    desired = wide;
  }
  const double titleRoom = _title.trimmed().isEmpty() ? 0 : 80 * s;
  // Capped by what the back slot and title room leave, e.g. width 600, back 48, title room 80, one
  // action at scale 1: clamp(472, 0, 200) = 200; with nothing on the right it equals the back
  // width so the title stays centred.
  const double right = extra || actions ? std::clamp(w - back - titleRoom, 0.0, desired) : back;
  _backSlot = QRectF(0, 0, back, h);
  _rightSlot = QRectF(w - right, 0, right, h);
  _titleSlot = QRectF(back, 0, std::max(0.0, w - back - right), h);
  if (_options.titleMaxWidth && _titleSlot.width() > *_options.titleMaxWidth) {
    const double cut = _titleSlot.width() - *_options.titleMaxWidth;
    // Trims both sides equally so the title slot keeps its centre.
    _titleSlot.adjust(cut / 2, 0, -cut / 2, 0);
  }
  const double glyph = 24 * s;
  static_cast<BackChevron*>(_back)->setGlyphSize(glyph);
  _back->setGeometry(placed(this, _backSlot));

  // The right-hand area: the extra component (weight 1), a gap of 10, the actions (weight 1
  // alone, 2 beside a component), all aligned to the end.
  double actionsWidth = right;
  if (extra) {
    // The component gets one third of what remains after the gap and the actions two thirds, e.g.
    // right 310 gives share 100 and actions 200.
    const double share = actions ? (right - 10) / 3 : right;
    actionsWidth = actions ? right - 10 - share : 0;
    const QSize hint = _trailing->sizeHint();
    // The component keeps its hinted size where it fits, centred vertically and ending where the
    // actions start.
    const double tw = std::min(share, double(hint.width()));
    const double th = std::min(h, double(hint.height()));
    const double end = _rightSlot.right() - (actions ? actionsWidth + 10 : 0);
    _trailing->setGeometry(placed(this, QRectF(end - tw, (h - th) / 2, tw, th)));
  }
  if (actions) {
    _actions->setGeometry(
        placed(this, QRectF(_rightSlot.right() - actionsWidth, 0, actionsWidth, h)));
  }
}

void ScreenHeader::layoutNarrow() {
  const double s = scale();
  const bool compact = isCompactViewport(this);
  const double slot = (compact ? 31 : 34) * s;
  const double h = barHeight();
  const double w = width();
  const double gap = (compact ? 8 : 10) * s;
  double right = slot;
  if (_options.trailingWidth) {
    // trailingWidth overrides the component's hint; otherwise the hint is capped to leave room for
    // two slots.
    right = *_options.trailingWidth * s;
  } else if (_trailing) {
    right = std::min(double(_trailing->sizeHint().width()), std::max(0.0, w - 2 * slot));
  }
  const double left =
      _options.balanceSides && _options.trailingWidth ? *_options.trailingWidth * s : slot;
  _backSlot = QRectF(0, 0, left, h);
  _rightSlot = QRectF(w - right, 0, right, h);
  // E.g. width 375, slot 34, gap 10, no trailing at scale 1: the title gets 375 - 34 - 34 - 20 =
  // 287 px starting at 44.
  _titleSlot = QRectF(left + gap, 0, std::max(0.0, w - left - right - 2 * gap), h);
  const double glyph = compact ? 20 : 22;
  static_cast<BackChevron*>(_back)->setGlyphSize(glyph);
  // The chevron's square is at least the glyph size, centred vertically and shifted by the scaled
  // backOffset.
  const double area = std::max(slot, glyph);
  const double offset = _options.backOffset.value_or(0) * s;
  _back->setGeometry(placed(this, QRectF(offset, (h - area) / 2, area, area)));
  if (_trailing) {
    const QSize hint = _trailing->sizeHint();
    const double tw = std::min(right, double(hint.width()));
    const double th = std::min(h, double(hint.height()));
    // The component is aligned to the widget's end and centred vertically.
    _trailing->setGeometry(placed(this, QRectF(w - tw, (h - th) / 2, tw, th)));
  }
}

void ScreenHeader::resizeEvent(QResizeEvent*) {
  // The height is pinned on every resize so a change of text scale or viewport class resizes the
  // bar.
  setFixedHeight(int(std::ceil(barHeight())));
  if (_options.wideLayout)
    layoutWide();
  else
    layoutNarrow();
}

void ScreenHeader::paintEvent(QPaintEvent*) {
  if (_title.isEmpty() || _titleSlot.width() <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QFont font = titleFont();
  const QRect box = placed(this, _titleSlot);
  QFontMetricsF metrics(font);
  // One line: shrunk to fit on phones in the narrow layout, cut with an ellipsis elsewhere.
  if (!_options.wideLayout && isPhoneViewport(this)) {
    const double natural = metrics.horizontalAdvance(_title);
    if (natural > box.width() && natural > 0) {
      // Shrinks the pixel size in proportion to the overflow, never below 1.
      font.setPixelSize(std::max(1, int(font.pixelSize() * box.width() / natural)));
      metrics = QFontMetricsF(font);
    }
  }
  painter.setFont(font);
  painter.setPen(primaryTextColor(appThemeOf(this)));
  // The painter takes the widget's direction so right-to-left titles are shaped in that direction.
  painter.setLayoutDirection(layoutDirection());
  const QString shown = metrics.elidedText(_title, Qt::ElideRight, box.width());
  painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

bool ScreenHeader::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType() ||
      event->type() == QEvent::LayoutDirectionChange) {
    // The accessible name is read again because a context change may bring another language.
    _back->setAccessibleName(UiContext::of(this)->localizations().back());
    // Both event types change slot sizes or mirroring, so layout and painting run again.
    resizeEvent(nullptr);
    update();
  }
  return QWidget::event(event);
}

ScreenHeader* ScreenHeader::forPage(QWidget* page, const QString& title, bool wideLayout) {
  ScreenHeaderOptions options;
  options.wideLayout = wideLayout;
  options.showBack = true;
  options.balanceSides = true;
  options.showDocs = true;
  options.showSettings = true;
  return new ScreenHeader(
      title,
      [page = QPointer<QWidget>(page)] {
        // A page already deleted or no longer under a navigator makes the press do nothing.
        if (Navigator* navigator = page ? Navigator::of(page) : nullptr) navigator->maybePop();
      },
      nullptr, options);
}

}  // namespace zorvathan
