/*
 * Builds the play menu screen and its column of start buttons, and holds the coroutines those
 * buttons run. Each button gets a closure from launch, which checks that the widget and the
 * AppModel still exist before it hands the route to runRecorded. Most routes first leave any
 * network matches, then check again that the screen is still shown before they push a page through
 * the Navigator. PlayMenuView tears down and recreates its whole scroll content in _rebuild. The
 * rebuild is deferred by one frame and happens when the UI signature or the width class changes,
 * and the vertical scroll offset is kept across the swap.
 */
#include "ui/screens/play_menu/play_menu_view.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/analysis/mistake_puzzles.h"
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
#include "ui/screens/play_menu/game_options.h"
#include "ui/screens/play_menu/play_from_position.h"
#include "ui/screens/play_menu/play_menu_panel.h"
#include "ui/shell/after_frame.h"
#include "ui/shell/leave_network_matches.h"
#include "ui/shell/navigator.h"
#include "ui/shell/screen_pages.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// Narrower than this, the options stand above the actions.
constexpr int kSideBySideMinWidth = 600;

// Ends at once when no Navigator is found above `context`. Otherwise it awaits push's task, so the
// calling route lasts until the pushed page is popped. The popped page's result value is dropped.
QCoro::Task<> pushPage(QWidget* context, std::unique_ptr<QWidget> page) {
  Navigator* navigator = Navigator::of(context);
  if (!navigator) co_return;
  QCoro::Task<std::optional<QVariant>> shown = navigator->push(std::move(page));
  co_await std::move(shown);
}

// The shared look of every menu button: font size 16, the label shown beside its icon with a 10 px
// gap, vertical padding and a fixed height.
RoundedButtonOptions menuButtonOptions() {
  RoundedButtonOptions options;
  options.fontSize = 16;
  options.iconGap = 10;
  options.showLabel = true;
  options.padVertically = true;
  options.fixedHeight = true;
  return options;
}

// Turns a route into a button callback. The QPointers are captured by value, so a click after the
// view or the model has been destroyed does nothing. The route's task goes to runRecorded as the
// result of the lambda it is handed.
template <class Route>
std::function<void()> launch(QWidget* context, AppModel& model, Route route) {
  QPointer<QWidget> guard(context);
  QPointer<AppModel> weak(&model);
  return [guard, weak, route] {
    if (!guard || !weak) return;
    runRecorded([&] { return route(guard.data(), *weak); });
  };
}

}  // namespace

namespace PlayMenuRoutes {

// leaveNetworkMatches is awaited before anything is pushed. The guard check after it stops the
// push when the menu left the screen while the leave was running. Default ChessViewArgs carry
// neither a custom setup nor a saved state.
QCoro::Task<> openClassicGame(QWidget* context, AppModel& model) {
  QPointer<QWidget> guard(context);
  QCoro::Task<> leaving = leaveNetworkMatches(context, model);
  co_await std::move(leaving);
  if (!stillShown(guard)) co_return;
  QCoro::Task<> shown = pushPage(guard, makeGamePage(model, ChessViewArgs{}));
  co_await std::move(shown);
}

// Follows the same order as openClassicGame. The title is read from the localizations only after
// the guard check, through the widget that is still shown.
QCoro::Task<> openCustomSetup(QWidget* context, AppModel& model) {
  QPointer<QWidget> guard(context);
  QCoro::Task<> leaving = leaveNetworkMatches(context, model);
  co_await std::move(leaving);
  if (!stillShown(guard)) co_return;
  const QString title = UiContext::of(guard)->localizations().armySetupTitle();
  QCoro::Task<> shown = pushPage(guard, makePositionEditorPage(model, title, false));
  co_await std::move(shown);
}

// The dialog comes first, and network matches are left only after the user has chosen something,
// so a cancel keeps them. After each await both the view and the model are checked again, because
// either may go away while the dialog or the leave is running.
QCoro::Task<> openFromPosition(QWidget* context, AppModel& model) {
  QPointer<QWidget> guard(context);
  QPointer<AppModel> weak(&model);
  QCoro::Task<std::optional<PastedPosition>> asking =
      showPlayFromPositionDialog(context, model.theme());
  const std::optional<PastedPosition> pasted = co_await std::move(asking);
  if (!pasted || !stillShown(guard) || !weak) co_return;
  QCoro::Task<> leaving = leaveNetworkMatches(guard.data(), *weak);
  co_await std::move(leaving);
  if (!stillShown(guard) || !weak) co_return;

  std::unique_ptr<QWidget> page;
  // Three outcomes: the position editor for a manual setup request, a game from the pasted setup
  // when no move list came with it, or a game restored from the state map that
  // importedGameStateFor builds out of the header values and the AppModel.
  if (pasted->manualSetup) {
    const QString title = UiContext::of(guard)->localizations().positionSetupTitle();
    page = makePositionEditorPage(*weak, title, true);
  } else if (!pasted->moves) {
    ChessViewArgs args;
    args.customSetup = pasted->setup;
    page = makeGamePage(*weak, args);
  } else {
    ChessViewArgs args;
    args.savedState = importedGameStateFor(*pasted, *weak);
    page = makeGamePage(*weak, args);
  }
  QCoro::Task<> shown = pushPage(guard, std::move(page));
  co_await std::move(shown);
}

// Pushes at once, with no leave step and no guard. pushPage itself returns when no Navigator is
// found.
QCoro::Task<> openSavedGames(QWidget* context, AppModel& model) {
  QCoro::Task<> shown = pushPage(context, makeSavedGamesPage(model));
  co_await std::move(shown);
}

// Loads the puzzles first and pushes nothing when the list is empty, so a button that is still
// visible but stale leads nowhere. The loaded list is not passed on; the page gets only the model.
QCoro::Task<> openMistakePuzzles(QWidget* context, AppModel& model) {
  QPointer<QWidget> guard(context);
  QPointer<AppModel> weak(&model);
  QCoro::Task<std::vector<MistakePuzzle>> loading = MistakePuzzles::load();
  const std::vector<MistakePuzzle> puzzles = co_await std::move(loading);
  if (puzzles.empty() || !stillShown(guard) || !weak) co_return;
  QCoro::Task<> shown = pushPage(guard, makeMistakeGamesPage(*weak));
  co_await std::move(shown);
}

}  // namespace PlayMenuRoutes

// The localizations come from the parent when one is given, else from this widget. Every button's
// callback comes from launch, so each click starts its route as a recorded task.
PlayMenuActions::PlayMenuActions(AppModel& model, QWidget* parent)
    : QWidget(parent), _model(&model) {
  setObjectName(QStringLiteral("playMenuActions"));
  const AppLocalizations& text = UiContext::of(parent ? parent : this)->localizations();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  const RoundedButtonOptions options = menuButtonOptions();

  auto* classic = new RoundedButton(text.start(),
                                    launch(this, model, PlayMenuRoutes::openClassicGame), options);
  classic->setObjectName(QStringLiteral("play-menu-classic"));
  classic->setLeading(AppIcons::styledClassic(18, 28));
  column->addWidget(classic);

  auto* custom = new RoundedButton(text.customSetup(),
                                   launch(this, model, PlayMenuRoutes::openCustomSetup), options);
  custom->setObjectName(QStringLiteral("play-menu-custom-setup"));
  custom->setLeading(AppIcons::styledZorvathan(20, 28));
  column->addWidget(custom);

  auto* fromPosition = new RoundedButton(
      text.playFromFenTitle(), launch(this, model, PlayMenuRoutes::openFromPosition), options);
  fromPosition->setObjectName(QStringLiteral("play-menu-from-position"));
  fromPosition->setLeading(AppIcons::styledPaste());
  column->addWidget(fromPosition);

  auto* saved = new RoundedButton(text.resumeGame(),
                                  launch(this, model, PlayMenuRoutes::openSavedGames), options);
  saved->setObjectName(QStringLiteral("play-menu-saved-games"));
  saved->setLeading(AppIcons::styledSavedGames());
  column->addWidget(saved);

  // The space above the mistakes button belongs to it: both go while there are no puzzles.
  _mistakesSlot = new QWidget(this);
  auto* slot = new QVBoxLayout(_mistakesSlot);
  slot->setContentsMargins(0, 0, 0, 0);
  _mistakes = new RoundedButton(text.mistakePuzzles(),
                                launch(this, model, PlayMenuRoutes::openMistakePuzzles), options);
  _mistakes->setObjectName(QStringLiteral("play-menu-mistakes"));
  _mistakes->setLeading(AppIcons::styledMistakes());
  slot->addWidget(_mistakes);
  column->addWidget(_mistakesSlot);
  column->setSpacing(10);
  // The stretch keeps the buttons packed at the top when the column is taller than they are.
  column->addStretch(1);

  // Connected before the first refresh and before the load, so a count change made by the load
  // below reaches _refreshMistakes.
  connect(&MistakePuzzles::count(), &MistakePuzzleCount::changed, this,
          &PlayMenuActions::_refreshMistakes);
  // Applies the count held right now, so the slot starts hidden or shown before the load finishes.
  _refreshMistakes();
  // The load sets the count, which shows or hides the mistakes button.
  runRecorded([&] { return MistakePuzzles::load(); });
}

// Shown only while the count is above zero; a count of 0 hides the slot together with the button
// inside it.
void PlayMenuActions::_refreshMistakes() {
  _mistakesSlot->setVisible(MistakePuzzles::count().value() > 0);
}

// _backdrop is not a layout item. resizeEvent stretches it over the whole view, and the layout
// holds only the scroll area that _rebuild adds.
PlayMenuView::PlayMenuView(AppModel& model, QWidget* parent)
    : QWidget(parent), _model(&model), _backdrop(new BackgroundGlows(true, this)) {
  setObjectName(QStringLiteral("playMenuView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _rebuild();
}

AppModel* PlayMenuView::appModel() const {
  return _model.data();
}

// Below width 1180 the padding is 14 and the gap is 20; from 1180 up they are 16 and 30. For
// example, 1000 gives {14, 20}.
std::pair<int, int> PlayMenuView::desktopPaddingAndGap(int width) {
  return width < 1180 ? std::pair{14, 20} : std::pair{16, 30};
}

// Rebuilds only when the signature differs from the one recorded at the last build, so a context
// change that alters nothing the menu shows costs nothing. _rebuildScheduled folds several changes
// within one frame into a single rebuild.
bool PlayMenuView::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType() && !_rebuildScheduled &&
      uiSignature(this) != _builtSignature) {
    _rebuildScheduled = true;
    runAfterFrame(this, [this] {
      _rebuildScheduled = false;
      _rebuild();
    });
  }
  return QWidget::event(event);
}

// Width classes are measured on the width less 48: class 0 below kSideBySideMinWidth, class 1
// below 1180, class 2 from there up. A width of 700 gives 652, which is class 1. Growing to 1300
// gives 1252, which is class 2 and schedules a rebuild. A resize that stays within its class only
// moves the backdrop.
void PlayMenuView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _backdrop->setGeometry(rect());
  // Keeps the backdrop under the scroll area, which _rebuild adds after it.
  _backdrop->lower();
  const int padding = 48;
  const int available = width() - padding;
  const int widthClass = available < kSideBySideMinWidth ? 0 : (available < 1180 ? 1 : 2);
  if (widthClass != _builtForWidthClass && !_rebuildScheduled) {
    _rebuildScheduled = true;
    runAfterFrame(this, [this] {
      _rebuildScheduled = false;
      _rebuild();
    });
  }
}

void PlayMenuView::_rebuild() {
  // The signature is stored first, even when the model is gone, so event() does not schedule
  // another rebuild for the same context.
  _builtSignature = uiSignature(this);
  if (!_model) return;
  AppModel& model = *_model;
  const UiContext& ui = *UiContext::of(this);
  const bool wideFlag = useWideLayout(this);
  const int horizontal = wideFlag ? 24 : 16;
  // Before the first layout the width is 0, so 1024 is assumed. With the wide flag set, that gives
  // 1024 - 48 = 976: a side-by-side body and width class 1.
  const int available = (width() > 0 ? width() : 1024) - 2 * horizontal;
  _wideBody = wideFlag && available >= kSideBySideMinWidth;
  _builtForWidthClass = available < kSideBySideMinWidth ? 0 : (available < 1180 ? 1 : 2);
  static_cast<BackgroundGlows*>(_backdrop)->setShowEdgeOrnaments(wideFlag);

  int scrollPosition = 0;
  // The old scroll area's offset is saved before it is hidden at once and handed to deleteLater,
  // and the new area is given that offset at the end.
  if (_content) {
    if (auto* scroll = qobject_cast<QScrollArea*>(_content)) {
      scrollPosition = scroll->verticalScrollBar()->value();
    }
    _content->hide();
    _content->deleteLater();
  }
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("playMenuScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  _content = scroll;

  auto* page = new QWidget;
  page->setAutoFillBackground(false);
  auto* outer = new QHBoxLayout(page);
  outer->setContentsMargins(horizontal, 12, horizontal, 24);
  auto* centred = new QWidget;
  centred->setMaximumWidth(1400);
  outer->addWidget(centred);
  auto* column = new QVBoxLayout(centred);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  ScreenHeaderOptions header;
  header.wideLayout = _wideBody;
  header.showBack = true;
  header.balanceSides = true;
  header.showDocs = true;
  header.showSettings = true;
  // The back callback holds a QPointer, so it does nothing once the view is gone.
  QPointer<PlayMenuView> self(this);
  // In the narrow body the desktop top actions go into the header's trailing slot; the wide body
  // passes none.
  QWidget* trailing = _wideBody ? nullptr : new DesktopTopActions(true, true);
  column->addWidget(new ScreenHeader(
      ui.localizations().play(),
      [self] {
        if (!self) return;
        if (Navigator* navigator = Navigator::of(self)) navigator->maybePop();
      },
      trailing, header));
  // 15 scaled by the text scale and rounded: a scale of 1.2 gives 18.
  column->addSpacing(int(std::lround(15 * ui.textScale())));

  // Wide body: the options panel on the left and the actions on the right, each column padded on
  // top by p and sized by desktopPaddingAndGap. Narrow body: the options above the actions, with a
  // fixed padding of 16 and a gap of 20.
  if (_wideBody) {
    const auto [p, g] = desktopPaddingAndGap(available);
    auto* left = new QWidget;
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, p, 0, 0);
    leftColumn->addWidget(new PlayMenuPanel(new GameOptions(model), p));
    leftColumn->addStretch(1);
    auto* right = new QWidget;
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, p, 0, 0);
    // Passing this as parent lets PlayMenuActions find its localizations during construction;
    // adding it to the layout then reparents it to `right`.
    rightColumn->addWidget(new PlayMenuActions(model, this));
    rightColumn->addStretch(1);
    column->addWidget(new WideSplitLayout(left, right, g));
  } else {
    column->addWidget(new PlayMenuPanel(new GameOptions(model), 16));
    column->addSpacing(20);
    column->addWidget(new PlayMenuActions(model, this));
  }
  column->addWidget(new BottomPadding);
  column->addStretch(1);

  // With widgetResizable set, the page follows the viewport's width, and the horizontal bar stays
  // off.
  scroll->setWidget(page);
  // The scroll area paints its content's background; the backdrop must show through.
  page->setAutoFillBackground(false);
  layout()->addWidget(scroll);
  UiContext::announce(scroll);
  // Restores the offset saved from the previous scroll area; on the first build it is 0.
  scroll->verticalScrollBar()->setValue(scrollPosition);
}

}  // namespace zorvathan
