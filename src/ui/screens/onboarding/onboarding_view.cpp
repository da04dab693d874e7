#include "ui/screens/onboarding/onboarding_view.h"

#include <QBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>

#include "board/asset_caches.h"
#include "core/game/app_model.h"
#include "core/platform/recorded_task.h"
#include "l10n/app_localizations.h"
#include "ui/kit/backgrounds.h"
#include "ui/kit/info_screen.h"
#include "ui/kit/layout_helpers.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/kit/ui_signature.h"
#include "ui/screens/onboarding/onboarding_kit.h"
#include "ui/screens/onboarding/onboarding_pages.h"
#include "ui/shell/after_frame.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// A picture fitted to the width, with rounded corners; nothing when it cannot be read. Its size
// comes from the file's header, so the page keeps its place while the picture is decoded off the
// UI thread, once for the whole run: the page is drawn without waiting for it.
class PageImage : public QWidget {
 public:
  explicit PageImage(const QString& asset)
      : _size(QImageReader(QStringLiteral(":/") + asset).size()) {
    setSizePolicy(heightFollowsWidthPolicy());
    setVisible(!_size.isEmpty());
    if (!_size.isEmpty()) {
      runRecorded([&] { return _load(asset); });
    }
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    if (_size.isEmpty()) return 0;
    return width * _size.height() / _size.width();
  }
  QSize sizeHint() const override { return {400, heightForWidth(400)}; }
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (_image.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fitted to the width at the picture's own proportions, whatever height the layout gave.
    const QRectF box(0, 0, width(), std::min<double>(height(), heightForWidth(width())));
    QPainterPath clip;
    clip.addRoundedRect(box, 14, 14);
    painter.setClipPath(clip);
    painter.drawImage(box, _image);
  }

 private:
  QCoro::Task<> _load(QString asset) {
    QPointer<PageImage> self(this);
    const QString imagesFolder = QStringLiteral("assets/images/");
    if (!asset.startsWith(imagesFolder)) co_return;
    try {
      QCoro::Task<QImage> decoding = ImageCache::instance().load(asset.mid(imagesFolder.size()));
      const QImage image = co_await std::move(decoding);
      if (!self) co_return;
      _image = image;
      update();
    } catch (const AssetLoadError&) {
      if (self) hide();
    }
  }

  QSize _size;
  QImage _image;
};

// Two parts side by side in equal shares from 760 wide, else one above the other.
class PairRow : public QWidget {
 public:
  PairRow() : _layout(new QBoxLayout(QBoxLayout::TopToBottom, this)) {
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(15);
  }
  void add(QWidget* part) { _layout->addWidget(part, 1, Qt::AlignTop); }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    const auto direction = width() >= 760 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (_layout->direction() != direction) _layout->setDirection(direction);
  }

 private:
  QBoxLayout* _layout;
};

// The side navigation's button of one page.
QAbstractButton* sideNavButton(const QString& label, bool selected, std::function<void()> onTap,
                               const QWidget* context) {
  TextBlock* text = onboardingChoiceLabel(label, selected, 14, context);
  if (!selected) text->setTextFont(UiContext::of(context)->font(14, QFont::DemiBold));
  auto* button =
      new OnboardingChoiceFace(text, selected, 16, QMargins(14, 10, 14, 10), std::move(onTap));
  button->setAccessibleName(label);
  return button;
}

}  // namespace

OnboardingView::OnboardingView(QWidget* parent)
    : QWidget(parent), _backdrop(new BackgroundGlows(false, this)) {
  setObjectName(QStringLiteral("onboardingView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _rebuild();
}

bool OnboardingView::isFirstRun() const {
  const AppModel* model = appModelOf(this);
  return !model || !model->preferences().hasSeenOnboarding();
}

bool OnboardingView::allVisited() const {
  return int(_visitedPages.size()) >= kOnboardingPageCount;
}

void OnboardingView::goToPage(int index) {
  if (index < 0 || index >= kOnboardingPageCount) return;
  if (index == _currentIndex && _visitedPages.count(index)) return;
  _currentIndex = index;
  _visitedPages.insert(index);
  _rebuild();
}

void OnboardingView::finish() {
  AppModel* model = appModelOf(this);
  if (!model) return;
  if (!isFirstRun()) {
    if (Navigator* navigator = Navigator::of(this)) navigator->pop();
    return;
  }
  // Both values change in memory at once, so the menu that follows shows no news dialog; the
  // root replaces the tutorial with the main menu when the model reports the change.
  runRecorded([&] { return model->setLastSeenWhatsNewVersion(); });
  runRecorded([&] { return model->setHasSeenOnboarding(); });
}

void OnboardingView::skipForNow() {
  // Only the tutorial goes: opened from Docs over a running game, the game's screen stays under
  // the menu.
  if (Navigator* navigator = Navigator::of(this)) navigator->replaceTopByHome();
}

bool OnboardingView::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType() && uiSignature(this) != _builtSignature) {
    _rebuildLater.schedule(this, [this] { _rebuild(); });
  }
  return QWidget::event(event);
}

void OnboardingView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _backdrop->setGeometry(rect());
  _backdrop->lower();
  // Built before it was in its window, or the window crossed a size class since.
  if (isPhoneViewport(this) != _builtPhone || isCompactViewport(this) != _builtCompact ||
      (width() < kFoldedNavWidth) != _builtFolded) {
    _rebuildLater.schedule(this, [this] { _rebuild(); });
  }
}

void OnboardingView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Made before it was on the navigator, it could not read the model's flag yet.
  if (_builtFirstRun != isFirstRun()) _rebuild();
  if (_guardInstalled) return;
  Navigator* navigator = Navigator::of(this);
  if (!navigator) return;
  _guardInstalled = true;
  // System back leaves only a replay; the first run ends through Skip or the chevron.
  QPointer<OnboardingView> self(this);
  navigator->setBackGuard(this, [self] {
    if (!self || self->isFirstRun()) return;
    if (Navigator* nav = Navigator::of(self)) nav->pop();
  });
}

void OnboardingView::_parkLessons() {
  for (const QPointer<QWidget>& lesson : _lessons) {
    if (!lesson) continue;
    lesson->hide();
    lesson->setParent(this);
  }
}

QWidget* OnboardingView::_lesson(int index, const OnboardingPageData& page) {
  if (!page.diagram) return nullptr;
  if (!_lessons[std::size_t(index)]) _lessons[std::size_t(index)] = page.diagram();
  QWidget* lesson = _lessons[std::size_t(index)];
  lesson->show();
  return lesson;
}

QWidget* OnboardingView::_buildPage(const OnboardingPageData& page) {
  const UiContext& ui = *UiContext::of(this);
  const AppTheme& theme = ui.theme();
  const bool wide = useWideLayout(this);
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("onboarding-page-") + QString::number(_currentIndex));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(16);
  if (page.imageAsset) column->addWidget(new PageImage(*page.imageAsset));

  auto* title = new TextBlock(page.title);
  title->setObjectName(QStringLiteral("onboarding-page-title"));
  title->setColor(primaryTextColor(theme));
  auto* intro = new QWidget;
  auto* introColumn = new QVBoxLayout(intro);
  introColumn->setContentsMargins(0, 0, 0, 0);
  introColumn->setSpacing(12);
  auto* text = new TextBlock(page.body);
  text->setObjectName(QStringLiteral("onboarding-page-body"));
  text->setTextFont(ui.font(wide ? 16 : 15));
  text->setColor(secondaryTextColor(theme));
  introColumn->addWidget(text);
  if (page.hasHeroPanel) introColumn->addWidget(makeOnboardingHeroPanel(ui.localizations(), wide, this));

  std::size_t firstPanel = 0;
  if (page.isHero) {
    title->setTextFont(ui.font(wide ? 30 : 24, QFont::Bold));
    column->addWidget(title);
    // Intro and the first panel side by side once there is room for both.
    auto* pair = new PairRow;
    pair->add(intro);
    if (!page.sections.empty()) {
      pair->add(new InfoPanel(page.sections[0].title, page.sections[0].points));
      firstPanel = 1;
    }
    column->addWidget(pair);
  } else {
    auto* block = new QWidget;
    block->setMinimumHeight(wide ? 160 : 180);
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(12);
    title->setTextFont(ui.font(wide ? 26 : 22, QFont::Bold));
    blockColumn->addWidget(title);
    blockColumn->addWidget(intro);
    blockColumn->addStretch(1);
    column->addWidget(block);
  }
  if (QWidget* lesson = _lesson(_currentIndex, page)) column->addWidget(lesson);
  for (std::size_t i = firstPanel; i < page.sections.size(); ++i) {
    auto* panel = new InfoPanel(page.sections[i].title, page.sections[i].points);
    panel->setObjectName(QStringLiteral("onboarding-section-") + QString::number(i));
    column->addWidget(panel);
  }
  column->addStretch(1);
  return body;
}

void OnboardingView::_rebuild() {
  _builtSignature = uiSignature(this);
  _builtFirstRun = isFirstRun();
  _builtPhone = isPhoneViewport(this);
  _builtCompact = isCompactViewport(this);
  const UiContext& ui = *UiContext::of(this);
  const AppLocalizations& text = ui.localizations();
  _parkLessons();
  if (_content) {
    _content->hide();
    _content->deleteLater();
  }
  const std::vector<OnboardingPageData> pages = buildOnboardingPages(text);
  QPointer<OnboardingView> self(this);

  _content = new QWidget(this);
  auto* column = new QVBoxLayout(_content);
  const bool wide = useWideLayout(this);
  column->setContentsMargins(wide ? 24 : 16, 12, wide ? 24 : 16, 24);
  column->setSpacing(15);

  ScreenHeaderOptions options;
  options.wideLayout = true;
  options.balanceSides = true;
  options.showBack = canFinish();
  options.showSettings = true;
  options.showDocs = false;
  QWidget* skip = nullptr;
  if (showsSkip()) {
    RoundedButtonOptions face;
    face.height = 36;
    face.fontSize = 14;
    skip = new RoundedButton(
        text.skipOnboarding(),
        [self] {
          if (self) self->skipForNow();
        },
        face);
    skip->setObjectName(QStringLiteral("skipOnboarding"));
  }
  auto* header = new ScreenHeader(
      text.learnZorvathan(),
      [self] {
        if (self) self->finish();
      },
      nullptr, options);
  header->setObjectName(QStringLiteral("onboarding-header"));
  header->backButton()->setObjectName(QStringLiteral("onboarding-finish"));
  // The wide header keeps its right end for the top actions: Skip stands at its trailing end.
  auto* top = new QHBoxLayout;
  top->setSpacing(10);
  top->addWidget(header, 1);
  if (skip) top->addWidget(skip, 0, Qt::AlignVCenter);
  column->addLayout(top);

  // Narrower than the side navigation and a readable page together, the sections fold into
  // lines of buttons above the page.
  _builtFolded = width() < kFoldedNavWidth;
  auto* row = new QBoxLayout(_builtFolded ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  row->setSpacing(_builtFolded ? 12 : 16);
  QList<QAbstractButton*> navButtons;
  for (int i = 0; i < kOnboardingPageCount; ++i) {
    QAbstractButton* button = sideNavButton(
        pages[std::size_t(i)].tabLabel, i == _currentIndex,
        [self, i] {
          if (self) self->goToPage(i);
        },
        this);
    button->setObjectName(QStringLiteral("onboarding-side-nav-") + QString::number(i));
    navButtons << button;
  }
  if (_builtFolded) {
    auto* lines = new FlowRow(8, 8);
    lines->setObjectName(QStringLiteral("onboarding-folded-nav"));
    for (QAbstractButton* button : std::as_const(navButtons)) lines->addWidget(button);
    row->addWidget(new OnboardingCard(lines, 10));
  } else {
    auto* nav = new QWidget;
    auto* navColumn = new QVBoxLayout(nav);
    navColumn->setContentsMargins(0, 0, 0, 0);
    navColumn->setSpacing(8);
    auto* sections = new TextBlock(text.onboardingSectionsLabel());
    sections->setTextFont(ui.font(12, QFont::Bold));
    sections->setColor(withAlpha(secondaryTextColor(ui.theme()), 0.8));
    navColumn->addWidget(sections);
    for (QAbstractButton* button : std::as_const(navButtons)) navColumn->addWidget(button);
    navColumn->addStretch(1);
    auto* navScroll = new ThinScrollArea(nav);
    auto* navCard = new OnboardingCard(navScroll, 12);
    navCard->setFixedWidth(196);
    row->addWidget(navCard);
  }

  auto* pageScroll = new ThinScrollArea(_buildPage(pages[std::size_t(_currentIndex)]));
  pageScroll->setObjectName(QStringLiteral("onboarding-page-scroll"));
  row->addWidget(new OnboardingCard(pageScroll, 20), 1);
  column->addLayout(row, 1);

  layout()->addWidget(_content);
  // At once rather than when the layout gets to it: the old content is already hidden.
  _content->show();
  UiContext::announce(_content);
}

}  // namespace zorvathan
