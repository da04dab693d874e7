#pragma once

#include <memory>
#include <ostream>
#include <string>

namespace zorvathan::engine {
class Position;
}

namespace zorvathan::engine::uci {

// The clock fields of a "go" command; -1 where the command gave none.
struct GoParams {
  int movetime = -1;
  int wtime = -1, btime = -1;
  int winc = 0, binc = 0;
  int movestogo = 0;
};

// How long to think: movetime when given, else a share of the side's clock, else the game's
// own 1000 ms per level.
int thinkTimeMs(const GoParams& go, bool whiteToMove, int level);

// A UCI conversation over the zor_* functions, the same calls the game makes: the position
// (an extended FEN with the moves played on it) is handed over as one FEN before each search.
class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Answers one command line; false once "quit" was read.
  bool handle(const std::string& line, std::ostream& out);
  // The extended FEN of the position last set, empty when none is set.
  const std::string& fen() const { return _fen; }

 private:
  void setPosition(const std::string& args, std::ostream& out);
  void setOption(const std::string& args, std::ostream& out);
  void go(const std::string& args, std::ostream& out);

  std::unique_ptr<Position> _pos;
  std::string _fen;
  int _profile = 0;
  int _level = 5;
  int _threads = 1;
};

}  // namespace zorvathan::engine::uci
