#pragma once

#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine_binding/engine_gateway.h"
#include "core/game/app_model.h"
#include "core/platform/app_error_code.h"
#include "rules/move.h"
#include "support/test_support.h"

namespace zorvathan::testing {

// Plays "e2e4" through the controller as a tap on the piece and a tap on the target.
// False when the move was not among the piece's targets.
bool playTaps(AppModel& model, std::string_view move);
int tileOf(std::string_view square);
// "e2e4" as a move; `promotion` names the piece a promoting move becomes.
Move moveOf(std::string_view text, ChessPieceType promotion = ChessPieceType::promotion);

// The number of times a code was recorded in the error log in this run, repeats included.
int recordsOf(AppErrorCode errorCode);

// A quiet standard position outside the opening book, White to move.
inline constexpr const char* outOfBook = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 -";

// A setup from a FEN, for positions that are quicker to write than to play.
CustomGameSetup setupFromFen(std::string_view fen);

// White pawns on a7, b7 and c7 that can promote, an archbishop in White's army, and a lone
// black king on h4 that can walk between h4 and h5.
CustomGameSetup promotionArmy();

// An engine whose answers the test chooses; each answer comes after `answerDelay`.
class ScriptedEngine : public EngineGateway {
 public:
  struct Log {
    int positions = 0;
    int searches = 0;
    int completedSearches = 0;
    int shutdowns = 0;
    std::vector<std::string> fens;
    std::vector<ZorvathanRulesProfile> profiles;
    std::vector<int> difficulties;
    std::vector<std::string> analysedFens;
    std::vector<int> analysisTimes;
  };

  explicit ScriptedEngine(std::shared_ptr<Log> log) : _log(std::move(log)) {}

  std::function<std::optional<std::string>(const std::string& fen)> answer;
  std::chrono::milliseconds answerDelay{0};
  bool startSucceeds = true;
  bool positionAccepted = true;
  bool shutdownSucceeds = true;

  NativeEngineStatus status() const override { return _status; }
  QCoro::Task<bool> initialize(bool silent) override;
  void markUnavailable() override {
    _status = NativeEngineStatus::unavailable;
    notifyStatusChanged();
  }
  bool initialized() const override { return _status == NativeEngineStatus::ready; }
  QCoro::Task<bool> setPositionFen(std::string fen, ZorvathanRulesProfile profile) override;
  QCoro::Task<bool> setDifficultyLevel(int level) override;
  QCoro::Task<std::optional<std::string>> getBestMoveTime(int ms, int threads) override;
  // Answers `analysis` for the FEN after `answerDelay`; none without one.
  QCoro::Task<std::optional<ZorvathanAnalysis>> analyzeFen(std::string fen, int ms,
                                                           ZorvathanRulesProfile profile) override;
  QCoro::Task<bool> shutdown() override;

  std::function<std::optional<ZorvathanAnalysis>(const std::string& fen)> analysis;

 private:
  std::shared_ptr<Log> _log;
  NativeEngineStatus _status = NativeEngineStatus::initializing;
  std::string _fen;
};

}  // namespace zorvathan::testing
