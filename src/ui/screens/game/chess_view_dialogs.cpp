/*
 * Builds, shows and acts on the game screen's modal dialogs: the game result, the save-name
 * prompt, the exit choices, the save-before-exit question and the draw offers, plus the routes
 * that leave a finished, local, LAN or online game. Each dialog is assembled as a
 * GameDialogContent and awaited through showGameDialog. A pressed button closes it with a Choice
 * packed into a QVariant, and the awaiting coroutine unpacks it, re-checks through QPointer that
 * the screen and model still exist, then starts the follow-up through runRecorded. Dialogs that
 * stay open listen to AppModel::changed to update their buttons and text. The exits call
 * model.exitChessView(true) before changing the navigator stack.
 */
#include "ui/screens/game/chess_view_dialogs.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariant>
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/game/game_result_status_text.h"
#include "core/game/game_session_controller.h"
#include "core/game/game_status_view_model.h"
#include "core/online/online_error_texts.h"
#include "core/online/online_match_source.h"
#include "core/persistence/game_state_storage.h"
#include "core/platform/online_request_abandoned.h"
#include "core/platform/recorded_task.h"
#include "l10n/app_localizations.h"
#include "ui/kit/custom_dialog.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/status_overlay.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/screens/game/game_dialog_content.h"
#include "ui/screens/game/review_summary_line.h"
#include "ui/shell/after_frame.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/navigator.h"
#include "ui/shell/overlay_layer.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// What a pressed dialog button asks for; the dialog closes first, the opener then acts.
enum class Choice : int {
  // The value travels as an int inside the closing QVariant and is cast back by choiceOf, so both
  // ends must use this same enum.
  mainMenu,
  saveGame,
  review,
  exit,
  lanResign,
  lanOfferDraw,
  onlineResign,
  onlineOfferDraw,
  lanMainMenu,
  onlineMainMenu,
  returnToGame,
  accept,
  decline,
};

// The returned callback closes whichever dialog route holds `button` and hands it the choice as an
// int. It is meant to be that button's own press handler, so the captured pointer lives as long as
// the callback can run.
std::function<void()> closeWith(QWidget* button, Choice choice) {
  return [button, choice] { DialogLayer::close(button, QVariant(int(choice))); };
}

// Gives nullopt when the dialog closed without a value, for example by DialogLayer::close without
// a result, or with a value that does not convert to int. Callers treat nullopt as "do nothing".
std::optional<Choice> choiceOf(const std::optional<QVariant>& value) {
  if (!value || !value->canConvert<int>()) return std::nullopt;
  return Choice(value->toInt());
}

// The UiContext found for `context` is dereferenced directly, so the widget must sit inside one.
const AppLocalizations& localizationsOf(const QWidget* context) {
  return UiContext::of(context)->localizations();
}

// When no navigator is found above the screen, the stack is left as it is.
void replaceStackByMainMenu(QWidget* screen) {
  if (Navigator* navigator = Navigator::of(screen)) {
    navigator->replaceAllByHome();
  }
}

// Tells the user that the game was not saved (a full disk, a damaged or read-only database);
// the storage has recorded why. The game stays open, so saving can be tried again.
QCoro::Task<> tellGameNotSaved(QWidget* context) {
  // The screen may have gone while the failed save was awaited, and then no alert is built. The
  // alert's single OK answer is awaited only so the caller resumes after it closes.
  QPointer<QWidget> screen(context);
  if (!stillShown(screen)) co_return;
  const AppLocalizations& l10n = localizationsOf(context);
  QCoro::Task<std::optional<bool>> alert = showCustomAlertDialog<bool>(
      context, l10n.saveGameToLibrary(), l10n.gameSaveFailed(),
      {CustomAlertDialogAction<bool>{l10n.ok(), true, std::nullopt}});
  co_await std::move(alert);
}

// Saves the game again into the library entry it already has; false when that failed.
QCoro::Task<bool> resaveLibraryEntry(AppModel& model) {
  // Any std::exception from the storage counts as a failure. The saved name falls back to an empty
  // QString when the model has none, and the id keeps the same library entry. The returned
  // optional<QString> is not used.
  try {
    QCoro::Task<std::optional<QString>> saving = GameStateStorage::saveLibrarySavedGame(
        model, model.librarySaveName().value_or(QString()), model.librarySaveId());
    co_await std::move(saving);
  } catch (const std::exception&) {
    co_return false;
  }
  co_return true;
}

// Save Game of the exit dialogs: a new entry asks for a name (and leaves); a known entry is
// written again, then the local game is left.
QCoro::Task<> saveAndLeaveLocalGame(QWidget* context, AppModel& model) {
  // Without a library id, the save-name dialog does the whole job, including leaving on success.
  // With an id, the entry is rewritten. On failure the user is told and stays in the game. On
  // success exitChessView runs before the navigator pops back to the play menu.
  QPointer<QWidget> screen(context);
  if (!model.librarySaveId()) {
    QCoro::Task<> dialog = showSaveGameDialog(context, model);
    co_await std::move(dialog);
    co_return;
  }
  QCoro::Task<bool> saving = resaveLibraryEntry(model);
  const bool saved = co_await std::move(saving);
  if (!stillShown(screen)) co_return;
  if (!saved) {
    QCoro::Task<> telling = tellGameNotSaved(screen);
    co_await std::move(telling);
    co_return;
  }
  model.exitChessView(true);
  exitLocalGameToPlayMenu(screen);
}

// The name field of the save dialog, in the colours of the window it opens in.
class NameField : public QLineEdit {
 public:
  // The style is applied once at construction and again whenever the widget is reparented or the
  // UiContext announces a change, so it follows the theme of the window it ends up in.
  NameField() { restyle(); }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == UiContext::changeEventType() || event->type() == QEvent::ParentChange) {
      restyle();
    }
    return QLineEdit::event(event);
  }

 private:
  void restyle() {
    const UiContext* ui = UiContext::of(this);
    const AppTheme& theme = ui->theme();
    const GamePalette& palette = ui->palette();
    setFont(ui->font(16));
    const QString sheet = QStringLiteral(
                              "QLineEdit { background-color: %1; color: %2; border: 1px solid %3;"
                              " border-radius: 12px; padding: 12px 16px; }")
                              .arg(toQColor(palette.panel).name(QColor::HexArgb),
                                   primaryTextColor(theme).name(QColor::HexArgb),
                                   toQColor(palette.outline).name(QColor::HexArgb));
    // Assigning a style sheet re-polishes the widget even when the text is equal, so only a
    // changed sheet is applied. The placeholder colour is likewise written only when it differs.
    if (sheet != styleSheet()) setStyleSheet(sheet);
    QPalette colours = this->palette();
    if (colours.color(QPalette::PlaceholderText) != secondaryTextColor(theme)) {
      colours.setColor(QPalette::PlaceholderText, secondaryTextColor(theme));
      setPalette(colours);
    }
  }
};

// Holds the review summary under the result message: 15 above it while it shows something, no
// room at all while it is empty (it empties and fills as the review runs).
class ReviewSummarySlot : public QWidget {
 public:
  // The line's size changes post a LayoutRequest to this widget, which is where fit re-runs. The
  // constructor calls fit once so the first layout already has the right margin.
  explicit ReviewSummarySlot(ReviewSummaryLine* line)
      : _line(line), _layout(new QVBoxLayout(this)) {
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->addWidget(line);
    fit();
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) fit();
    return QWidget::event(event);
  }

 private:
  // For example, a summary with a size hint 18 high gets a 15 top margin, and a hidden or empty
  // summary with height 0 gets none. The margin is set only on a real change, so setting it cannot
  // post an endless series of layout requests.
  void fit() {
    const int top = _line->sizeHint().height() > 0 ? 15 : 0;
    if (_layout->contentsMargins().top() != top) _layout->setContentsMargins(0, top, 0, 0);
  }

  ReviewSummaryLine* _line;
  QVBoxLayout* _layout;
};

// The sides whose review the result dialog sums up: the user's side against the engine, both
// sides of a game at one machine or between engines, none in a match against another person
// (where the engine may not evaluate the game).
std::vector<Player> reviewSummarySides(const AppModel& model) {
  // For example, a game against the engine yields {playerSide}, a shared-device or three-player
  // game yields both sides, and a human match yields {}. No controller or no evaluation also
  // yields {}, which makes the result dialog skip the summary row.
  const GameController* controller = model.gameController();
  if (!controller || !controller->evaluationAvailable()) return {};
  if (model.playerCount() == 1) return {model.playerSide()};
  if (model.isSharedDeviceGame() || model.playerCount() == 3) {
    return {Player::player1, Player::player2};
  }
  return {};
}

// The draw-offer dialog of either kind of match.
struct DrawOfferKind {
  // Says whether the opponent's offer is still waiting. Once it is false, an open offer dialog
  // closes itself.
  std::function<bool(const AppModel&)> peerOfferPending;
  // Sends the answer; `context` is the game screen.
  std::function<QCoro::Task<>(QWidget* context, AppModel&, bool)> respond;
};

QCoro::Task<> showDrawOfferDialog(QWidget* context, AppModel& model, std::function<void()> onClosed,
                                  DrawOfferKind kind) {
  const AppLocalizations& l10n = localizationsOf(context);
  // Shared by the button handlers and the code after the await, so onClosed runs exactly once. A
  // press reports it at once, and a dialog closed any other way reports it when the await returns.
  auto closed = std::make_shared<bool>(false);
  auto markDialogClosed = [closed, onClosed] {
    if (*closed) return;
    *closed = true;
    if (onClosed) onClosed();
  };

  auto content = std::make_unique<GameDialogContent>();
  GameDialogContent* raw = content.get();
  content->addTitle(QStringLiteral("draw-offer-title"), l10n.drawOfferTitle());
  content->addMessage(QStringLiteral("draw-offer-message"), l10n.drawOfferMessage());
  // The choice is copied into a named capture because the structured binding itself is not
  // captured. Each button both closes the dialog with its choice and reports the close.
  for (const auto& [key, label, choice] :
       {std::tuple{QStringLiteral("draw-offer-accept"), l10n.acceptDraw(), Choice::accept},
        std::tuple{QStringLiteral("draw-offer-decline"), l10n.declineDraw(), Choice::decline}}) {
    RoundedButton* button = content->addButton(key, label, {});
    button->setOnPressed([button, choice = choice, markDialogClosed] {
      DialogLayer::close(button, QVariant(int(choice)));
      markDialogClosed();
    });
  }
  // An offer that was answered, withdrawn or ended with the match closes its dialog after the
  // frame in which that happened, unless another dialog covers it.
  auto closeWhenGone = [raw, &model, pending = kind.peerOfferPending] {
    if (pending(model)) return;
    runAfterFrame(raw, [raw] {
      if (!stillShown(raw)) return;
      const QList<DialogRoute*> routes = DialogLayer::of(raw)->routes();
      if (routes.isEmpty() || !routes.back()->isAncestorOf(raw)) return;
      DialogLayer::close(raw);
    });
  };
  QObject::connect(&model, &AppModel::changed, raw, closeWhenGone);
  closeWhenGone();

  // A dialog closed by closeWhenGone has no choice, so nothing is sent. The model guard stops an
  // answer from reaching a destroyed model.
  QPointer<AppModel> modelGuard(&model);
  QPointer<QWidget> screen(context);
  QCoro::Task<std::optional<QVariant>> dialog = showGameDialog(context, std::move(content), false);
  const std::optional<Choice> choice = choiceOf(co_await std::move(dialog));
  markDialogClosed();
  if (!choice || !modelGuard) co_return;
  // Accept maps to true and decline to false. The screen may already be null here; the LAN kind
  // ignores it.
  std::function<QCoro::Task<>()> answer = [screen, &model, respond = kind.respond, choice] {
    return respond(screen.data(), model, *choice == Choice::accept);
  };
  QCoro::Task<> answering = runRecorded(std::move(answer));
  co_await std::move(answering);
}

}  // namespace

// A session with no recorded reason still counts as a draw when the board is stalemated. The final
// return covers values outside the listed reasons.
bool isDrawResult(const GameSessionController& session) {
  switch (session.endReason()) {
    case GameEndReason::stalemate:
    case GameEndReason::drawAgreement:
    case GameEndReason::threefoldRepetition:
    case GameEndReason::fivefoldRepetition:
    case GameEndReason::seventyFiveMoveRule:
    case GameEndReason::insufficientMaterial:
    case GameEndReason::timeoutInsufficientMaterial: return true;
    case GameEndReason::none: return session.stalemate();
    case GameEndReason::checkmate:
    case GameEndReason::resignation:
    case GameEndReason::timeout:
    case GameEndReason::aborted: return false;
  }
  return false;
}

// Only a session with no recorded end reason gets the plain draw, victory or loss sentence. Any
// recorded reason, and a shared-device game with a winner, takes its text from the game status
// view model instead.
QString gameResultDialogMessage(const AppLocalizations& localizations, const AppModel& model) {
  const GameSessionController& session = model.gameSession();
  if (session.endReason() == GameEndReason::none) {
    if (isDrawResult(session)) return localizations.gameResultDrawMessage();
    // Two people at one machine have no "you"; their result status names the winning side.
    if (!(model.isSharedDeviceGame() && session.resultWinner())) {
      return session.userWon() ? localizations.gameResultVictoryMessage()
                               : localizations.gameResultLossMessage();
    }
  }
  return localizeGameResultForViewModel(localizations,
                                        gameStatusViewModelFromState(model, session, true));
}

// Checked in this order: an aborted game is never shown as a draw or a loss. A win title comes
// from shouldCelebrateGameResult, and any other non-draw result gets the loss title.
GameResultDialogText gameResultDialogText(const AppLocalizations& localizations,
                                          const AppModel& model) {
  const GameSessionController& session = model.gameSession();
  QString title;
  if (session.endReason() == GameEndReason::aborted) {
    title = localizations.gameResultAbortedTitle();
  } else if (isDrawResult(session)) {
    title = localizations.gameResultDrawTitle();
  } else if (model.shouldCelebrateGameResult()) {
    title = localizations.gameResultVictoryTitle();
  } else {
    title = localizations.gameResultLossTitle();
  }
  return GameResultDialogText{title, gameResultDialogMessage(localizations, model)};
}

// Uses the same evaluation test that decides whether the result dialog shows a review summary.
QString reviewLabel(const AppLocalizations& localizations, const AppModel& model) {
  const GameController* controller = model.gameController();
  return controller && controller->evaluationAvailable() ? localizations.analyseGame()
                                                         : localizations.reviewGame();
}

// The result dialog is recognised by the object name given to its title, searched in every open
// route. The widget must have a DialogLayer above it.
bool gameResultDialogOpen(QWidget* context) {
  const QList<DialogRoute*> open = DialogLayer::of(context)->routes();
  return std::any_of(open.begin(), open.end(), [](const DialogRoute* route) {
    return route->findChild<QWidget*>(QStringLiteral("game-result-title")) != nullptr;
  });
}

// onClosed runs before any guard, so the caller learns of the close even when the screen or model
// is gone. Main Menu and Save act afterwards. Review, or a close without a choice, leaves the
// player on the finished game.
QCoro::Task<> showGameResultDialog(QWidget* context, AppModel& model,
                                   std::function<void()> onClosed) {
  QPointer<QWidget> screen(context);
  QPointer<AppModel> modelGuard(&model);
  const AppLocalizations& l10n = localizationsOf(context);
  const GameResultDialogText text = gameResultDialogText(l10n, model);

  auto content = std::make_unique<GameDialogContent>();
  content->addTitle(QStringLiteral("game-result-title"), text.title);
  TextBlock* message = content->addMessage(QStringLiteral("game-result-message"), text.message);
  if (const std::vector<Player> sides = reviewSummarySides(model); !sides.empty()) {
    // The message and the summary share one row of the column, so an empty summary adds no gap.
    auto* block = new QWidget;
    auto* stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // The block takes the message's place in the column before the message moves into the block's
    // own layout, so the summary appears right under it.
    content->column()->replaceWidget(message, block);
    stack->addWidget(message);
    stack->addWidget(new ReviewSummarySlot(new ReviewSummaryLine(model, sides, 14.0)));
  }
  RoundedButton* mainMenu =
      content->addButton(QStringLiteral("game-result-main-menu"), l10n.mainMenu(), {});
  mainMenu->setOnPressed(closeWith(mainMenu, Choice::mainMenu));
  RoundedButton* save =
      content->addButton(QStringLiteral("game-result-save"), l10n.saveGameToLibrary(), {});
  save->setOnPressed(closeWith(save, Choice::saveGame));
  RoundedButton* review =
      content->addButton(QStringLiteral("game-result-review"), reviewLabel(l10n, model), {});
  review->setOnPressed(closeWith(review, Choice::review));
  // Save Game comes and goes with whether the game can be saved.
  auto showSave = [save, &model] { save->setVisible(model.canSaveCurrentSession()); };
  QObject::connect(&model, &AppModel::changed, save, showSave);
  showSave();

  QCoro::Task<std::optional<QVariant>> dialog = showGameDialog(context, std::move(content), true);
  const std::optional<Choice> choice = choiceOf(co_await std::move(dialog));
  if (onClosed) onClosed();
  if (!modelGuard || !stillShown(screen)) co_return;

  if (choice == Choice::mainMenu) {
    runRecorded([screen, &model]() { return exitFinishedGameToMainMenu(screen, model); });
  } else if (choice == Choice::saveGame) {
    // Matches saveAndLeaveLocalGame, except that a successful resave leaves through
    // exitFinishedGameToMainMenu, so a LAN or online match is also closed.
    runRecorded([screen, &model]() -> QCoro::Task<> {
      if (!model.librarySaveId()) {
        QCoro::Task<> dialog = showSaveGameDialog(screen, model);
        co_await std::move(dialog);
        co_return;
      }
      QCoro::Task<bool> saving = resaveLibraryEntry(model);
      const bool saved = co_await std::move(saving);
      if (!stillShown(screen)) co_return;
      if (!saved) {
        QCoro::Task<> telling = tellGameNotSaved(screen);
        co_await std::move(telling);
        co_return;
      }
      QCoro::Task<> leaving = exitFinishedGameToMainMenu(screen, model);
      co_await std::move(leaving);
    });
  }
}

// Return and OK close the dialog with the typed text. Cancel closes it with no value, which ends
// here without saving. A successful save leaves the game for the play menu, and a failed one keeps
// it open after telling the user.
QCoro::Task<> showSaveGameDialog(QWidget* context, AppModel& model) {
  QPointer<QWidget> screen(context);
  QPointer<AppModel> modelGuard(&model);
  const AppLocalizations& l10n = localizationsOf(context);

  auto content = std::make_unique<GameDialogContent>();
  content->addTitle(QStringLiteral("save-game-title"), l10n.saveGameToLibrary());
  QLineEdit* field = new NameField;
  field->setObjectName(QStringLiteral("saved-game-name-field"));
  field->setPlaceholderText(l10n.savedGameNamePlaceholder());
  content->addWidget(field);
  QObject::connect(field, &QLineEdit::returnPressed, field,
                   [field] { DialogLayer::close(field, QVariant(field->text())); });
  content->addButton(QStringLiteral("save-game-ok"), l10n.ok(),
                     [field] { DialogLayer::close(field, QVariant(field->text())); });
  content->addButton(QStringLiteral("save-game-cancel"), l10n.cancel(),
                     [field] { DialogLayer::close(field); });

  // The name field has the keyboard as soon as the dialog is up.
  QCoro::Task<std::optional<QVariant>> dialog =
      showGameDialog(context, std::move(content), true, field, DialogTransition::fade);
  const std::optional<QVariant> value = co_await std::move(dialog);
  const std::optional<QString> typed = value && value->canConvert<QString>()
                                           ? std::optional<QString>(value->toString())
                                           : std::nullopt;
  // A typed "  My game " is stored as "My game". Both guards are checked again after the storage
  // await.
  if (!typed || !modelGuard || !stillShown(screen)) co_return;

  // An empty name stores the entry without one; the library then shows its default title.
  bool saved = true;
  try {
    QCoro::Task<> saving = GameStateStorage::addLibrarySavedGame(model, typed->trimmed());
    co_await std::move(saving);
  } catch (const std::exception&) {
    saved = false;
  }
  if (!modelGuard || !stillShown(screen)) co_return;
  if (!saved) {
    QCoro::Task<> telling = tellGameNotSaved(screen);
    co_await std::move(telling);
    co_return;
  }
  model.exitChessView(true);
  exitLocalGameToPlayMenu(screen);
}

// Pops back to an existing play route, for example Home > Play > Game becomes Home > Play. Without
// one the stack is replaced by Home. Without a navigator nothing happens.
void exitLocalGameToPlayMenu(QWidget* context) {
  Navigator* navigator = Navigator::of(context);
  if (!navigator) return;
  if (navigator->hasRoute(Navigator::kPlayRoute)) {
    navigator->popUntil(Navigator::kPlayRoute);
    return;
  }
  navigator->replaceAllByHome();
}

// Chooses the exit by the match kind. A local game is left first in the model and then, while the
// screen still shows, on the navigator.
QCoro::Task<> exitFinishedGameToMainMenu(QWidget* context, AppModel& model) {
  QPointer<QWidget> screen(context);
  if (model.networkMatch().isLan()) {
    QCoro::Task<> leaving = exitLanMatchToMainMenu(context, model);
    co_await std::move(leaving);
  } else if (model.networkMatch().isOnline()) {
    QCoro::Task<> leaving = exitOnlineMatchToMainMenu(context, model);
    co_await std::move(leaving);
  } else {
    model.exitChessView(true);
    if (stillShown(screen)) exitLocalGameToPlayMenu(screen);
  }
}

// The server's leaveGame is awaited first when the shell has a match source. The model may be
// destroyed during that wait, so it is checked before clearing the match and leaving the chess
// view.
QCoro::Task<> exitOnlineMatchToMainMenu(QWidget* context, AppModel& model) {
  QPointer<QWidget> screen(context);
  QPointer<AppModel> modelGuard(&model);
  // The server hears that this player left before the match goes from the model.
  AppShell* shell = AppShell::of(context);
  if (QPointer<OnlineMatchSource> online = shell ? shell->onlineMatchSource() : nullptr) {
    QCoro::Task<> leaving = online->leaveGame();
    co_await std::move(leaving);
    if (!modelGuard) co_return;
  }
  model.clearNetworkMatch(false);
  model.exitChessView(true);
  if (stillShown(screen)) replaceStackByMainMenu(screen);
}

// The LAN session is closed before the chess view is left. The model is re-checked after that
// await, as it may be gone.
QCoro::Task<> exitLanMatchToMainMenu(QWidget* context, AppModel& model) {
  QPointer<QWidget> screen(context);
  QPointer<AppModel> modelGuard(&model);
  QCoro::Task<> closing = model.closeMatchSession();
  co_await std::move(closing);
  if (!modelGuard) co_return;
  model.exitChessView(true);
  if (stillShown(screen)) replaceStackByMainMenu(screen);
}

// Runs the model's LAN reconnect through runRecorded and returns when it has finished.
QCoro::Task<> reconnectLanMatch(AppModel& model) {
  QCoro::Task<> running = runRecorded([&model] { return model.reconnectLanMatch(); });
  co_await std::move(running);
}

// Offered for a finished game that can still be saved. Save and Exit goes through
// saveAndLeaveLocalGame, and Exit goes through exitFinishedGameToMainMenu. Cancel, or any close
// without a choice, does nothing.
QCoro::Task<> showSaveBeforeExitDialog(QWidget* context, AppModel& model) {
  QPointer<QWidget> screen(context);
  QPointer<AppModel> modelGuard(&model);
  const AppLocalizations& l10n = localizationsOf(context);
  auto content = std::make_unique<GameDialogContent>();
  content->addTitle(QStringLiteral("leave-game-title"), l10n.leaveGameTitle());
  content->addMessage(QStringLiteral("leave-game-message"), l10n.leaveGameMessage());
  RoundedButton* saveAndExit =
      content->addButton(QStringLiteral("save-before-exit-save"), l10n.saveAndExit(), {});
  saveAndExit->setOnPressed(closeWith(saveAndExit, Choice::saveGame));
  RoundedButton* exit = content->addButton(QStringLiteral("save-before-exit-exit"), l10n.exit(), {},
                                           QColor::fromRgba(kDestructiveColor));
  exit->setOnPressed(closeWith(exit, Choice::exit));
  // The player is on the finished game already, reviewing it: this one only stays there, and
  // "Analyse Game" would promise what is on screen.
  RoundedButton* stay =
      content->addButton(QStringLiteral("save-before-exit-stay"), l10n.cancel(), {});
  stay->setOnPressed(closeWith(stay, Choice::review));

  QCoro::Task<std::optional<QVariant>> dialog = showGameDialog(context, std::move(content), true);
  const std::optional<Choice> choice = choiceOf(co_await std::move(dialog));
  if (!choice || !modelGuard || !stillShown(screen)) co_return;
  std::function<QCoro::Task<>()> action;
  if (*choice == Choice::saveGame) {
    action = [screen, &model] { return saveAndLeaveLocalGame(screen, model); };
  } else if (*choice == Choice::exit) {
    action = [screen, &model] { return exitFinishedGameToMainMenu(screen, model); };
  } else {
    co_return;
  }
  QCoro::Task<> acting = runRecorded(std::move(action));
  co_await std::move(acting);
}

// Runs `request`. When it fails with a std::exception, the localized error is shown on the overlay
// layer while the screen is still up. An OnlineRequestAbandoned or a non-standard exception shows
// nothing. Every failure is rethrown unchanged afterwards, so the awaiting caller still sees it.
QCoro::Task<> tellingOnlineFailure(QWidget* context, std::function<QCoro::Task<>()> request) {
  QPointer<QWidget> screen(context);
  std::exception_ptr failure;
  try {
    QCoro::Task<> running = request();
    co_await std::move(running);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  try {
    std::rethrow_exception(failure);
  } catch (const OnlineRequestAbandoned&) {
  } catch (const std::exception& error) {
    if (stillShown(screen)) {
      showAppFailureNotice(OverlayLayer::of(screen),
                           localizeOnlineError(localizationsOf(screen), error));
    }
  } catch (...) {
  }
  std::rethrow_exception(failure);
}

// Does nothing when no AppModel is found for the widget. A finished or locked game skips the
// options dialog: it offers to save when it is a local game that can be saved, and otherwise
// leaves straight to the menu.
QCoro::Task<> showExitDialog(QWidget* context) {
  AppModel* found = appModelOf(context);
  if (!found) co_return;
  AppModel& model = *found;
  QPointer<QWidget> screen(context);
  QPointer<AppModel> modelGuard(&model);

  if (model.gameSession().gameOver() || model.finishedGameLocked()) {
    std::function<QCoro::Task<>()> leave;
    if (!model.networkMatch().active() && model.canSaveCurrentSession()) {
      leave = [screen, &model] { return showSaveBeforeExitDialog(screen, model); };
    } else {
      leave = [screen, &model] { return exitFinishedGameToMainMenu(screen, model); };
    }
    QCoro::Task<> leaving = runRecorded(std::move(leave));
    co_await std::move(leaving);
    co_return;
  }

  // The dialog's structure is fixed by the kind of match at opening; whether the local exits
  // are offered, whether the game can be saved and whether a draw offer is pending follow the
  // model while it is open.
  const bool isLanMatch = model.networkMatch().isLan();
  const bool lanHasMoves = isLanMatch && model.hasMovesInCurrentGame();
  const bool isLiveOnlineMatch = model.networkMatch().isOnline() && !model.isGameFinished();
  const bool onlineHasMoves = isLiveOnlineMatch && model.hasMovesInCurrentGame();

  const AppLocalizations& l10n = localizationsOf(context);
  const QColor red = QColor::fromRgba(kDestructiveColor);
  auto content = std::make_unique<GameDialogContent>();
  GameDialogContent* raw = content.get();
  content->addTitle(QStringLiteral("leave-game-title"), l10n.leaveGameTitle());
  TextBlock* message = content->addMessage(QStringLiteral("leave-game-message"), QString());
  auto add = [raw](const QString& key, const QString& label, Choice choice,
                   std::optional<QColor> accent = std::nullopt) {
    RoundedButton* button = raw->addButton(key, label, {}, accent);
    button->setOnPressed(closeWith(button, choice));
    return button;
  };
  RoundedButton* exit = add(QStringLiteral("exit-dialog-exit"), l10n.exit(), Choice::exit, red);
  RoundedButton* save =
      add(QStringLiteral("exit-dialog-save"), l10n.saveGameToLibrary(), Choice::saveGame);
  if (lanHasMoves) {
    add(QStringLiteral("exit-dialog-resign"), l10n.resign(), Choice::lanResign, red);
  } else if (!isLanMatch && !isLiveOnlineMatch) {
    add(QStringLiteral("exit-dialog-main-menu"), l10n.mainMenu(), Choice::lanMainMenu);
  }
  RoundedButton* lanOfferDraw = nullptr;
  if (lanHasMoves) {
    lanOfferDraw =
        add(QStringLiteral("exit-dialog-offer-draw"), l10n.offerDraw(), Choice::lanOfferDraw);
  }
  RoundedButton* onlineOfferDraw = nullptr;
  if (onlineHasMoves) {
    add(QStringLiteral("exit-dialog-resign"), l10n.resign(), Choice::onlineResign, red);
    onlineOfferDraw =
        add(QStringLiteral("exit-dialog-offer-draw"), l10n.offerDraw(), Choice::onlineOfferDraw);
  }
  if (isLanMatch) {
    add(QStringLiteral("exit-dialog-main-menu"), l10n.mainMenu(), Choice::lanMainMenu);
  } else if (isLiveOnlineMatch) {
    add(QStringLiteral("exit-dialog-main-menu"), l10n.mainMenu(), Choice::onlineMainMenu);
  }
  add(QStringLiteral("exit-dialog-return"), l10n.returnToGame(), Choice::returnToGame);

  // Runs at opening and on each model change; its connection ends with the content. While a draw
  // offer from either side is pending, the offer button gets an empty handler, so pressing it does
  // nothing.
  auto refresh = [=, &model, &l10n] {
    const bool lanActive = model.networkMatch().isLan();
    message->setText(lanActive ? l10n.lanMatchTerminatedNotice() : l10n.leaveGameOptionsMessage());
    const bool localExits = !lanActive && !isLiveOnlineMatch;
    exit->setVisible(localExits);
    save->setVisible(localExits && model.canSaveCurrentSession());
    if (lanOfferDraw) {
      const bool pending =
          model.networkMatch().localDrawOfferPending || model.networkMatch().peerDrawOfferPending;
      lanOfferDraw->setOnPressed(pending ? std::function<void()>()
                                         : closeWith(lanOfferDraw, Choice::lanOfferDraw));
    }
    if (onlineOfferDraw) {
      const bool pending =
          model.networkMatch().localDrawOfferPending || model.networkMatch().peerDrawOfferPending;
      onlineOfferDraw->setOnPressed(pending ? std::function<void()>()
                                            : closeWith(onlineOfferDraw, Choice::onlineOfferDraw));
    }
  };
  QObject::connect(&model, &AppModel::changed, raw, refresh);
  refresh();

  QCoro::Task<std::optional<QVariant>> dialog = showGameDialog(context, std::move(content), true);
  const std::optional<Choice> choice = choiceOf(co_await std::move(dialog));
  if (!choice || !modelGuard || !stillShown(screen)) co_return;

  std::function<QCoro::Task<>()> action;
  // Exit leaves the chess view and pops only the game screen. The online resign and draw actions
  // are wrapped so that failures are shown, while the LAN ones call the model directly.
  switch (*choice) {
    case Choice::exit:
      model.exitChessView(true);
      if (stillShown(screen)) {
        if (Navigator* navigator = Navigator::of(screen)) navigator->pop();
      }
      co_return;
    case Choice::saveGame:
      action = [screen, &model] { return saveAndLeaveLocalGame(screen, model); };
      break;
    case Choice::lanResign: action = [&model] { return model.submitResignation(); }; break;
    case Choice::lanOfferDraw: action = [&model] { return model.submitDrawOffer(); }; break;
    case Choice::onlineResign:
      action = [screen, &model] {
        return tellingOnlineFailure(screen, [&model] { return model.submitResignation(); });
      };
      break;
    case Choice::onlineOfferDraw:
      action = [screen, &model] {
        return tellingOnlineFailure(screen, [&model] { return model.submitDrawOffer(); });
      };
      break;
    case Choice::lanMainMenu:
      action = [screen, &model] { return exitLanMatchToMainMenu(screen, model); };
      break;
    case Choice::onlineMainMenu:
      action = [screen, &model] { return exitOnlineMatchToMainMenu(screen, model); };
      break;
    default: co_return;
  }
  QCoro::Task<> acting = runRecorded(std::move(action));
  co_await std::move(acting);
}

// Sends the LAN answer straight to the model, which ignores the screen argument.
QCoro::Task<> showLanDrawOfferDialog(QWidget* context, AppModel& model,
                                     std::function<void()> onClosed) {
  DrawOfferKind kind{
      [](const AppModel& m) { return m.networkMatch().peerDrawOfferPending; },
      [](QWidget*, AppModel& m, bool accepted) { return m.respondToDrawOffer(accepted); }};
  QCoro::Task<> dialog = showDrawOfferDialog(context, model, std::move(onClosed), std::move(kind));
  co_await std::move(dialog);
}

// Unlike the LAN kind, this one sends the answer through tellingOnlineFailure with the game screen
// as context, so a failed request shows a notice.
QCoro::Task<> showOnlineDrawOfferDialog(QWidget* context, AppModel& model,
                                        std::function<void()> onClosed) {
  DrawOfferKind kind{[](const AppModel& m) { return m.networkMatch().peerDrawOfferPending; },
                     [](QWidget* context, AppModel& m, bool accepted) {
                       return tellingOnlineFailure(
                           context, [&m, accepted] { return m.respondToDrawOffer(accepted); });
                     }};
  QCoro::Task<> dialog = showDrawOfferDialog(context, model, std::move(onClosed), std::move(kind));
  co_await std::move(dialog);
}

}  // namespace zorvathan
