#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>

class QWidget;

namespace zorvathan {

class AppLocalizations;
class AppModel;
class GameSessionController;

// The two texts of the result dialog, fixed when it opens.
struct GameResultDialogText {
  QString title;
  QString message;

  friend bool operator==(const GameResultDialogText&, const GameResultDialogText&) = default;
};

// The dialogs of the game screen and the routes out of it. `context` is always the game screen
// (never a dialog), so that each step after a wait can check that the screen is still shown.
// The openers never throw: a failure (a library save, a draw offer) is recorded in the error
// log as uncaught, and the screen stays as it was.

// Result of a finished game: Main Menu, Save Game (while the game can be saved) and Review.
// Completes once the dialog has closed, after calling `onClosed` once.
QCoro::Task<> showGameResultDialog(QWidget* context, AppModel& model,
                                   std::function<void()> onClosed);
// A result dialog is open in the window of `context` (another game screen's counts too).
bool gameResultDialogOpen(QWidget* context);
GameResultDialogText gameResultDialogText(const AppLocalizations& localizations,
                                          const AppModel& model);
bool isDrawResult(const GameSessionController& session);
QString gameResultDialogMessage(const AppLocalizations& localizations, const AppModel& model);
// "Analyse Game" where the engine may evaluate the game, else "Review Game".
QString reviewLabel(const AppLocalizations& localizations, const AppModel& model);

// Asks for a name, saves the game as a new library entry and leaves the game screen; a cancel
// saves nothing and stays.
QCoro::Task<> showSaveGameDialog(QWidget* context, AppModel& model);

// Back to the play menu, or to a fresh main menu alone on the stack when the play menu is not
// on it.
void exitLocalGameToPlayMenu(QWidget* context);
// Each ends the game in AppModel first, then changes the navigation stack (when the screen is
// still shown).
QCoro::Task<> exitFinishedGameToMainMenu(QWidget* context, AppModel& model);
// Leaves the online match on the server first, through the shell's online controller.
QCoro::Task<> exitOnlineMatchToMainMenu(QWidget* context, AppModel& model);
QCoro::Task<> exitLanMatchToMainMenu(QWidget* context, AppModel& model);
// Runs a request of the online match (pause, draw offer or answer, resignation). A failure is
// told to the player in the online error texts before it is passed on; a server refusal shows no
// connection banner, so without this the player would learn nothing. A request given up with
// the match is not told.
QCoro::Task<> tellingOnlineFailure(QWidget* context, std::function<QCoro::Task<>()> request);
// The guest's reconnect after a lost connection; a failure goes to the error log.
QCoro::Task<> reconnectLanMatch(AppModel& model);

// Every way out of the game screen: the fitting dialog for the kind of game, or the finished
// game's exit at once. The screen need not wait for it.
QCoro::Task<> showExitDialog(QWidget* context);
QCoro::Task<> showSaveBeforeExitDialog(QWidget* context, AppModel& model);

// The answer to a draw offered by the peer. They close by themselves once the offer is no longer
// pending; `onClosed` runs exactly once, at the first press or when the dialog goes.
QCoro::Task<> showLanDrawOfferDialog(QWidget* context, AppModel& model,
                                     std::function<void()> onClosed);
QCoro::Task<> showOnlineDrawOfferDialog(QWidget* context, AppModel& model,
                                        std::function<void()> onClosed);

}  // namespace zorvathan
