/*
 * Builds the main menu screen: a glowing backdrop, a header with docs and settings actions, the
 * logo, the stats row, and buttons that push the play, local network, online and about pages
 * through the Navigator. mainMenuMetrics picks the layout from the view's size, either two columns
 * filling the height or one scrolling column. MainMenuView builds nothing in its constructor.
 * Resizes and UI context changes schedule a rebuild for after the next frame, merged by a flag,
 * and each rebuild replaces the whole content widget. After the first frame the view may also show
 * the what's-new dialog.
 */
#include "ui/screens/main_menu/main_menu_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/game/app_model.h"
#include "core/platform/recorded_task.h"
#include "l10n/app_localizations.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/backgrounds.h"
#include "ui/kit/layout_helpers.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/ui_signature.h"
#include "ui/screens/main_menu/main_menu_stats.h"
#include "ui/shell/after_frame.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/navigator.h"
#include "ui/shell/screen_pages.h"
#include "ui/shell/ui_context.h"
#include "ui/update/whats_new_dialog.h"

namespace zorvathan {

namespace {

QCoro::Task<> pushPage(QWidget* context, std::unique_ptr<QWidget> page, QString name = {}) {
  Navigator* navigator = Navigator::of(context);
  // Without a Navigator nothing is pushed, and the page is destroyed with its unique_ptr when the
  // coroutine ends.
  if (!navigator) co_return;
  QCoro::Task<std::optional<QVariant>> shown = navigator->push(std::move(page), std::move(name));
  co_await std::move(shown);
}

// The product logo, scaled to fit its height; it takes no input.
class LogoImage : public QWidget {
 public:
  explicit LogoImage(double height, QWidget* parent = nullptr)
      : QWidget(parent), _image(QStringLiteral(":/assets/images/logo.png")) {
    setObjectName(QStringLiteral("mainMenuLogo"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(int(std::lround(height)));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // If the logo resource fails to load, nothing is painted.
    if (_image.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image is fitted inside the widget with its aspect ratio kept: a 400 by 200 image in a
    // 300 by 100 widget becomes 200 by 100, centred with 50 pixels on each side.
    QSizeF size = QSizeF(_image.size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
    const QRectF box(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawImage(box, _image);
  }

 private:
  QImage _image;
};

RoundedButtonOptions menuButtonOptions(bool fixedHeight) {
  RoundedButtonOptions options;
  options.fontSize = 16;
  options.iconGap = 10;
  options.showLabel = true;
  options.padVertically = true;
  // fixedHeight is true for the buttons in the column and false for the about button under the
  // stats in two columns.
  options.fixedHeight = fixedHeight;
  return options;
}

std::function<void()> launch(QWidget* context,
                             std::function<QCoro::Task<>(QWidget*, AppModel&)> route) {
  // The button's callback may run after the context widget is gone, so it holds a QPointer instead
  // of the raw pointer.
  QPointer<QWidget> guard(context);
  return [guard, route] {
    AppModel* model = appModelOf(guard);
    // Nothing happens if the context is gone or no model is found for it.
    if (!guard || !model) return;
    runRecorded([&] { return route(guard.data(), *model); });
  };
}

std::function<void()> launchAbout(QWidget* context) {
  QPointer<QWidget> guard(context);
  return [guard] {
    if (!guard) return;
    runRecorded([&] { return MainMenuRoutes::openAbout(guard.data()); });
  };
}

QWidget* aboutButton(QWidget* context, bool fixedHeight) {
  const AppLocalizations& text = UiContext::of(context)->localizations();
  auto* about =
      new RoundedButton(text.about(), launchAbout(context), menuButtonOptions(fixedHeight));
  about->setObjectName(QStringLiteral("main-menu-about"));
  about->setLeading(AppIcons::styledAbout());
  return about;
}

// The list of ways on; the about entry only in the single column.
QWidget* menuButtons(QWidget* context, bool showAbout) {
  const AppLocalizations& text = UiContext::of(context)->localizations();
  auto* buttons = new QWidget;
  buttons->setObjectName(QStringLiteral("mainMenuButtons"));
  auto* column = new QVBoxLayout(buttons);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  RoundedButtonOptions gold = menuButtonOptions(true);
  // Play is the only button given its own face colour.
  gold.faceColor = QColor::fromRgba(0xFFC29A45);
  auto* play = new RoundedButton(text.play(), launch(context, MainMenuRoutes::openPlayMenu), gold);
  play->setObjectName(QStringLiteral("main-menu-play"));
  play->setLeading(AppIcons::styledGames(28));
  column->addWidget(play);

  auto* lan = new RoundedButton(text.localNetwork(), launch(context, MainMenuRoutes::openLanMenu),
                                menuButtonOptions(true));
  lan->setObjectName(QStringLiteral("main-menu-lan"));
  lan->setLeading(AppIcons::styledNetwork(18, 28));
  column->addWidget(lan);

  auto* online = new RoundedButton(
      text.onlinePlay(), launch(context, MainMenuRoutes::openOnlineMenu), menuButtonOptions(true));
  online->setObjectName(QStringLiteral("main-menu-online"));
  online->setLeading(AppIcons::styledOnline(18, 28));
  column->addWidget(online);

  // In two columns the about button is not in this list; _rebuild places it under the stats on the
  // left.
  if (showAbout) column->addWidget(aboutButton(context, true));
  return buttons;
}

// The docs and settings actions of the narrow header. The narrow header drops a bare actions
// component, so they come in a holder and show as its extra trailing component.
QWidget* narrowTopActions() {
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  auto* actions = new DesktopTopActions(true, true);
  row->addWidget(actions);
  return holder;
}

}  // namespace

namespace MainMenuRoutes {

QCoro::Task<> openPlayMenu(QWidget* context, AppModel& model) {
  QCoro::Task<> shown =
      pushPage(context, makePlayMenuPage(model), Navigator::kPlayRoute);
  co_await std::move(shown);
}

QCoro::Task<> openLanMenu(QWidget* context, AppModel& model) {
  QCoro::Task<> shown = pushPage(context, makeLanPage(model));
  co_await std::move(shown);
}

QCoro::Task<> openOnlineMenu(QWidget* context, AppModel& model) {
  QCoro::Task<> shown = pushPage(context, makeOnlineLobbyPage(model));
  co_await std::move(shown);
}

QCoro::Task<> openAbout(QWidget* context) {
  // The model is looked up here, because launchAbout passes only the widget.
  AppModel* model = appModelOf(context);
  if (!model) co_return;
  QCoro::Task<> shown = pushPage(context, makeAboutPage(*model));
  co_await std::move(shown);
}

}  // namespace MainMenuRoutes

MainMenuMetrics mainMenuMetrics(bool wide, double availableWidth, double availableHeight,
                                bool compact) {
  MainMenuMetrics metrics;
  // Two columns need the wide layout and at least 600 pixels of available width.
  metrics.twoColumns = wide && availableWidth >= 600;
  // This gives three sizes. A wide 800 by 300 space gives two columns with the smallest logo, 84.
  // A narrow compact viewport gives 104. A wide 800 by 600 space, or any other case, gives 128
  // with the largest gaps.
  if (metrics.twoColumns && availableHeight < 360) {
    metrics.logoHeight = 84;
    metrics.headerGap = 10;
    metrics.spacing = 15;
  } else if (!metrics.twoColumns && compact) {
    metrics.logoHeight = 104;
    metrics.headerGap = 20;
    metrics.spacing = 15;
  } else {
    metrics.logoHeight = 128;
    metrics.headerGap = 28;
    metrics.spacing = 30;
  }
  return metrics;
}

MainMenuView::MainMenuView(QWidget* parent)
    : QWidget(parent), _backdrop(new BackgroundGlows(true, this)) {
  setObjectName(QStringLiteral("mainMenuView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  QPointer<MainMenuView> self(this);
  runAfterFrame(this, [self] {
    if (!stillShown(self)) return;
    runRecorded([&] { return maybeShowWhatsNewDialog(self); });
  });
}

MainMenuMetrics MainMenuView::_metricsForSize() const {
  const bool wide = useWideLayout(this);
  const double horizontal = wide ? 24 : 16;
  // While the view has no size yet, it is measured as 1024 by 768.
  const QSizeF size = this->size().isEmpty() ? QSizeF(1024, 768) : QSizeF(this->size());
  // The side padding on both sides and the 12 top and 24 bottom margins used in _rebuild are taken
  // off: a wide 1024 by 768 view leaves 976 by 732.
  return mainMenuMetrics(wide, size.width() - 2 * horizontal, size.height() - 12 - 24,
                         isCompactViewport(this));
}

bool MainMenuView::event(QEvent* event) {
  // A context change triggers a rebuild only when the UI signature differs from the one the
  // current content was built with.
  if (event->type() == UiContext::changeEventType() && uiSignature(this) != _builtSignature) {
    _scheduleRebuild();
  }
  return QWidget::event(event);
}

void MainMenuView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The backdrop covers the whole view and is kept beneath the content.
  _backdrop->setGeometry(rect());
  _backdrop->lower();
  // The first resize triggers the first build; later resizes rebuild only when the metrics change.
  if (!_built || _metricsForSize() != _metrics) _scheduleRebuild();
}

void MainMenuView::_scheduleRebuild() {
  // Several requests before the next frame lead to a single rebuild.
  if (_rebuildScheduled) return;
  _rebuildScheduled = true;
  QPointer<MainMenuView> self(this);
  runAfterFrame(this, [self] {
    if (!self) return;
    // The flag is cleared before rebuilding, so a request made during the rebuild schedules
    // another one.
    self->_rebuildScheduled = false;
    self->_rebuild();
  });
}

void MainMenuView::_rebuild() {
  AppModel* model = appModelOf(this);
  // Without a model nothing is built and _built stays false, so the next resize tries again.
  if (!model) return;
  _built = true;
  // The signature and metrics are stored so that event and resizeEvent compare against this build.
  _builtSignature = uiSignature(this);
  _metrics = _metricsForSize();
  const bool wide = useWideLayout(this);
  const bool two = _metrics.twoColumns;
  if (_content) {
    // The old content is hidden at once so it never shows beside the new one, and deleted once
    // control returns to the event loop.
    _content->hide();
    _content->deleteLater();
  }

  // The stack: header, logo, content.
  auto* stack = new QWidget;
  stack->setMaximumWidth(1400);
  auto* column = new QVBoxLayout(stack);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  ScreenHeaderOptions header;
  header.wideLayout = two;
  header.showBack = false;
  header.balanceSides = true;
  header.showDocs = true;
  header.showSettings = true;
  // The narrow header gets the docs and settings actions in a holder; the two-column header gets
  // no extra component.
  column->addWidget(new ScreenHeader(QString(), {}, two ? nullptr : narrowTopActions(), header));
  // Stretches above the logo and below the content centre the stack vertically in two columns.
  if (two) column->addStretch(1);
  column->addSpacing(int(std::lround(_metrics.headerGap)));
  column->addWidget(new LogoImage(_metrics.logoHeight));
  column->addSpacing(int(std::lround(_metrics.spacing)));

  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("mainMenuContent"));
  if (two) {
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(new MainMenuStatsRow(*model, this));
    left->addSpacing(10);
    left->addWidget(aboutButton(this, false));
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(menuButtons(this, false));
    right->addStretch(1);
    row->addLayout(left, 1);
    row->addLayout(right, 1);
  } else {
    auto* stackColumn = new QVBoxLayout(content);
    stackColumn->setContentsMargins(0, 0, 0, 0);
    stackColumn->setSpacing(0);
    stackColumn->addWidget(new MainMenuStatsRow(*model, this));
    stackColumn->addSpacing(16);
    stackColumn->addWidget(menuButtons(this, true));
    stackColumn->addWidget(new BottomPadding);
  }
  column->addWidget(content);
  if (two) column->addStretch(1);

  const int horizontal = wide ? 24 : 16;
  auto* padded = new QWidget(this);
  padded->setObjectName(QStringLiteral("mainMenuLayout"));
  auto* paddedLayout = new QHBoxLayout(padded);
  if (two) {
    // Fills the height and is centred; no scrolling.
    paddedLayout->setContentsMargins(horizontal, 12, horizontal, 24);
    paddedLayout->addWidget(stack);
  } else {
    // The side margins are reduced by the ShadowRoom insets, and the holder adds them back as its
    // own margins, so the stack keeps the same horizontal inset while the insets lie inside the
    // scroll area.
    paddedLayout->setContentsMargins(horizontal - ShadowRoom::kInsets.left(), 12,
                                     horizontal - ShadowRoom::kInsets.right(), 24);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("mainMenuScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(ShadowRoom::kInsets);
    holderLayout->addWidget(stack);
    // The stretch keeps the stack at the top when it is shorter than the viewport.
    holderLayout->addStretch(1);
    scroll->setWidget(holder);
    // The scroll area paints its content's background; the backdrop must show through.
    holder->setAutoFillBackground(false);
    paddedLayout->addWidget(scroll);
  }
  // The new content is remembered so the next rebuild can remove it.
  _content = padded;
  layout()->addWidget(padded);
  UiContext::announce(padded);
}

}  // namespace zorvathan
