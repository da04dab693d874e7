#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

#include "logic/game_controller.h"
#include "logic/position_evaluation.h"

class QWidget;

namespace zorvathan {

class AppModel;

// Where the game screen opens the game's dialogs and reads the engine's evaluation. Each entry
// leads to the dialog or value of its own component.
void openExitDialog(QWidget* screen);
QCoro::Task<> openGameResultDialog(QWidget* screen, AppModel& model,
                                   std::function<void()> onClosed);
QCoro::Task<> openLanDrawOfferDialog(QWidget* screen, AppModel& model,
                                     std::function<void()> onClosed);
QCoro::Task<> openOnlineDrawOfferDialog(QWidget* screen, AppModel& model,
                                        std::function<void()> onClosed);
// Modal; a tap outside does not close it.
QCoro::Task<> openPromotionDialog(QWidget* screen, AppModel& model);
void openMoveHistoryActions(QWidget* screen);

// Hints and threats of the engine for the side to move.
bool hintsAvailable(const AppModel& model);
bool canRequestHintOfKind(const GameController& controller, GameController::HintKind kind);
void requestHintOfKind(GameController& controller, GameController::HintKind kind);

// The move list of the wide sidebar and the move-history panel of the phone layout.
QWidget* createMoveList(AppModel& model, QWidget* parent);
QWidget* createMoveHistoryPanel(AppModel& model, QWidget* parent);

bool evaluationShownFor(const AppModel& model);
std::optional<PositionEvaluation> currentEvaluation(const GameController& controller);

// The platform's wish for fewer animations; off unless set (tests, accessibility settings).
bool reduceMotion();
void setReduceMotion(bool on);

}  // namespace zorvathan
