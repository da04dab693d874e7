#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace zorvathan::engine {
class Position;
class SearchMemory;
class TranspositionTable;
struct SearchLimits;
}  // namespace zorvathan::engine

namespace zorvathan::engine::uci {

// The words of a "go" command; a field the command did not give stays empty.
struct GoParams {
  std::optional<int> movetime{};
  std::optional<int> wtime{}, btime{};
  int winc = 0, binc = 0;
  int movestogo = 0;
  std::optional<int> depth{};
  std::optional<int> mate{};  // moves
  std::optional<std::uint64_t> nodes{};
  bool infinite = false;
  bool ponder = false;
  std::vector<std::string> searchMoves{};
};

GoParams parseGo(const std::string& args);

// How long to think when a clock decides: movetime when given, else a share of the side's
// clock less the move overhead, else the game's own 1000 ms per level. A time of zero or
// less leaves a minimal search of 1 ms.
int thinkTimeMs(const GoParams& go, bool whiteToMove, int level, int overheadMs);

// A UCI conversation. Commands are answered on the caller's thread; a search runs on a thread
// of its own, so that "stop", "ponderhit", "isready" and "quit" are answered while it thinks.
// Every line goes to `out` whole, from whichever thread wrote it.
class Session {
 public:
  explicit Session(std::ostream& out);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Answers one command line; false once "quit" was read.
  bool handle(const std::string& line);
  // Input has ended: a search with a limit is let finish, one without (infinite, ponder) is
  // stopped; returns once the best move is written.
  void finish();
  // The extended FEN of the position last set, empty when none is set.
  const std::string& fen() const { return _fen; }

 private:
  void setPosition(const std::string& args);
  void setOption(const std::string& args);
  void go(const std::string& args);
  void newGame();
  void stopSearch();
  void joinSearch();
  // On the search thread: searches, waits for the GUI where the protocol says so, answers.
  void searchAndAnswer(std::unique_ptr<Position> root, SearchLimits limits, bool infinite,
                       bool ponder);
  void writeLine(const std::string& line);

  std::ostream& _out;
  std::mutex _outMutex;

  std::unique_ptr<Position> _pos;
  std::string _fen;
  std::unique_ptr<TranspositionTable> _tt;
  std::unique_ptr<SearchMemory> _memory;
  std::mt19937_64 _random{std::random_device{}()};  // varies the weaker levels' games
  int _profile = 0;
  int _level = 5;
  int _threads = 1;
  int _hashMegabytes;
  int _moveOverheadMs;

  // The running search and what the input thread tells it.
  std::thread _search;
  bool _searchUnbounded = false;  // infinite or ponder: only the GUI ends it
  std::mutex _searchMutex;
  std::condition_variable _searchWake;
  std::atomic<bool> _stopRequested{false};
  std::atomic<bool> _ponderHit{false};
  std::atomic<std::int64_t> _ponderHitAtMs{0};  // steady clock, since its epoch
};

// Runs a session over `in` and `out` until "quit" or the end of input. Only the session writes
// to `out`, so `in` is untied from it: a stream tied to `out` flushes it on every read, from
// this thread, while the search thread may be writing a line.
void serve(std::istream& in, std::ostream& out);

}  // namespace zorvathan::engine::uci
