#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "rules/player.h"

class QTimer;

namespace zorvathan {

// The two game clocks. Every tick takes 100 ms off the clock of the side to move, whatever time
// really passed: the clocks count ticks. Whose turn it is and whether the game is over come from
// callbacks given to start; a clock at zero calls onTimeExpired on every tick until the owner
// pauses or ends the game.
class TimerService : public QObject {
  Q_OBJECT

 public:
  using Duration = std::chrono::microseconds;
  using CurrentPlayer = std::function<std::optional<Player>()>;
  using IsGameOver = std::function<std::optional<bool>()>;

  static constexpr std::chrono::milliseconds tickStep{100};

  explicit TimerService(QObject* parent = nullptr);
  ~TimerService() override;

  Duration player1Remaining() const { return _player1Remaining; }
  Duration player2Remaining() const { return _player2Remaining; }
  Duration remainingFor(Player player) const;
  int timeLimit() const { return _timeLimit; }
  bool isRunning() const;

  std::function<void()> onTimeExpired;

  void configure(int minutes);
  void start(CurrentPlayer currentPlayer, IsGameOver isGameOver);
  void pause();
  void resume();
  void stop();
  void syncRemaining(Duration player1, Duration player2);
  // Direct writes for restore and state sync; they notify only on a real change.
  void setPlayer1Remaining(Duration value);
  void setPlayer2Remaining(Duration value);
  void setRemainingFor(Player player, Duration value);

  // How often a tick comes in real time; 100 ms unless a test runs the clocks faster.
  void setTickInterval(std::chrono::milliseconds interval) { _tickInterval = interval; }

 signals:
  void changed();

 private:
  void _startPeriodicTimer();
  void _cancelPeriodicTimer();
  void _tick();
  void _countDown(Duration& clock);

  // Child of this object; absent while the clocks stand still.
  QTimer* _periodicTimer = nullptr;
  Duration _player1Remaining{0};
  Duration _player2Remaining{0};
  int _timeLimit = 0;
  CurrentPlayer _currentPlayer;
  IsGameOver _isGameOver;
  std::chrono::milliseconds _tickInterval = tickStep;
};

}  // namespace zorvathan
