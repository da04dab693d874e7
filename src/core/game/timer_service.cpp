/*
 * Two countdown clocks driven by a repeating QTimer that exists only while they run. start stores
 * the turn and game-over callbacks and starts ticking when a limit is set. pause drops the timer
 * but keeps the callbacks so that resume can restart it, while stop also clears them, so resume
 * does nothing until the next start. Every clock write goes through the setters, which emit
 * changed only on a real change.
 */
#include "core/game/timer_service.h"

#include <QTimer>

namespace zorvathan {

using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::minutes;

TimerService::TimerService(QObject* parent) : QObject(parent) {}

TimerService::~TimerService() = default;

TimerService::Duration TimerService::remainingFor(Player player) const {
  return player == Player::player2 ? _player2Remaining : _player1Remaining;
}

bool TimerService::isRunning() const {
  // Paused and stopped clocks both report false, since both discard the timer.
  return _periodicTimer != nullptr;
}

void TimerService::configure(int limitMinutes) {
  _timeLimit = limitMinutes;
  setPlayer1Remaining(minutes(limitMinutes));
  setPlayer2Remaining(minutes(limitMinutes));
}

void TimerService::start(CurrentPlayer currentPlayer, IsGameOver isGameOver) {
  _currentPlayer = std::move(currentPlayer);
  _isGameOver = std::move(isGameOver);
  // A limit of zero means an untimed game: the callbacks are stored but no tick is started.
  if (_timeLimit != 0) _startPeriodicTimer();
}

void TimerService::pause() {
  _cancelPeriodicTimer();
}

void TimerService::resume() {
  // Does nothing after stop, which cleared the callbacks, and nothing while a timer already runs.
  if (_timeLimit > 0 && !_periodicTimer && _currentPlayer && _isGameOver) _startPeriodicTimer();
}

void TimerService::stop() {
  _cancelPeriodicTimer();
  _currentPlayer = nullptr;
  _isGameOver = nullptr;
}

void TimerService::syncRemaining(Duration player1, Duration player2) {
  setPlayer1Remaining(player1);
  setPlayer2Remaining(player2);
}

void TimerService::setPlayer1Remaining(Duration value) {
  if (_player1Remaining == value) return;
  _player1Remaining = value;
  emit changed();
}

void TimerService::setPlayer2Remaining(Duration value) {
  if (_player2Remaining == value) return;
  _player2Remaining = value;
  emit changed();
}

void TimerService::setRemainingFor(Player player, Duration value) {
  if (player == Player::player2) {
    setPlayer2Remaining(value);
  } else {
    setPlayer1Remaining(value);
  }
}

// The tick itself may end up here (a finished game stops its clocks), so the timer is
// released after its signal has returned.
void TimerService::_cancelPeriodicTimer() {
  if (!_periodicTimer) return;
  _periodicTimer->stop();
  _periodicTimer->deleteLater();
  _periodicTimer = nullptr;
}

void TimerService::_startPeriodicTimer() {
  // Cancelling first keeps at most one timer alive. The interval is read here, so setTickInterval
  // affects only later starts.
  _cancelPeriodicTimer();
  _periodicTimer = new QTimer(this);
  _periodicTimer->setInterval(_tickInterval);
  connect(_periodicTimer, &QTimer::timeout, this, &TimerService::_tick);
  _periodicTimer->start();
}

void TimerService::_tick() {
  const std::optional<bool> over = _isGameOver ? _isGameOver() : std::nullopt;
  // An unknown game state counts as over; stop then clears the callbacks, so later resumes stay
  // idle.
  if (!over || *over) {
    stop();
    return;
  }
  const std::optional<Player> mover = _currentPlayer ? _currentPlayer() : std::nullopt;
  // When the mover is unknown, player 1's clock is the one that runs.
  if (mover == Player::player2) {
    Duration clock = _player2Remaining;
    _countDown(clock);
    setPlayer2Remaining(clock);
  } else {
    Duration clock = _player1Remaining;
    _countDown(clock);
    setPlayer1Remaining(clock);
  }
  const bool expired =
      _player1Remaining == Duration::zero() || _player2Remaining == Duration::zero();
  if (expired && onTimeExpired) onTimeExpired();
}

void TimerService::_countDown(Duration& clock) {
  // Counting works on whole milliseconds: 250.7 ms becomes 150 ms, 40 ms becomes zero rather than
  // negative, and a clock already at zero stays there.
  const milliseconds whole = duration_cast<milliseconds>(clock);
  if (whole <= milliseconds::zero()) return;
  clock = whole < tickStep ? Duration::zero() : Duration(whole - tickStep);
}

}  // namespace zorvathan
