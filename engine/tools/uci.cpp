#include "uci.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "position.h"
#include "zorvathan_engine.h"

namespace zorvathan::engine::uci {

namespace {

constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 -";
constexpr const char* kProfileNames[3] = {"auto", "standard", "variant"};

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

int toInt(const std::string& text, int fallback) {
  try {
    return std::stoi(text);
  } catch (...) {
    return fallback;
  }
}

}  // namespace

int thinkTimeMs(const GoParams& go, bool whiteToMove, int level) {
  if (go.movetime >= 0) return std::max(1, go.movetime);
  const int left = whiteToMove ? go.wtime : go.btime;
  const int inc = whiteToMove ? go.winc : go.binc;
  if (left < 0) return 1000 * std::clamp(level, 1, 5);
  // A share of what is left, plus most of the increment; never more than a third of the clock
  // and a margin for the answer's way back.
  const int movesLeft = go.movestogo > 0 ? std::min(go.movestogo, 30) : 30;
  const int share = left / movesLeft + inc * 3 / 4;
  return std::max(1, std::min(share, left / 3) - 5);
}

Session::Session() : _pos(std::make_unique<Position>()) {
  zor_init();
}

Session::~Session() {
  zor_shutdown();
}

bool Session::handle(const std::string& line, std::ostream& out) {
  std::istringstream in(line);
  std::string command, rest;
  in >> command;
  std::getline(in, rest);
  if (command == "uci") {
    out << "id name Zorvathan\nid author the Zorvathan developers\n"
        << "option name Level type spin default 5 min 1 max 5\n"
        << "option name Threads type spin default 1 min 1 max 8\n"
        << "option name RulesProfile type combo default auto var auto var standard var variant\n"
        << "uciok" << std::endl;
  } else if (command == "isready") {
    out << "readyok" << std::endl;
  } else if (command == "position") {
    setPosition(rest, out);
  } else if (command == "setoption") {
    setOption(rest, out);
  } else if (command == "go") {
    go(rest, out);
  } else if (command == "quit") {
    return false;
  }
  // ucinewgame, stop and anything unknown: nothing to do, the search answers before reading on.
  return true;
}

void Session::setPosition(const std::string& args, std::ostream& out) {
  const std::vector<std::string> w = words(args);
  std::string fen;
  std::size_t i = 0;
  if (i < w.size() && w[i] == "startpos") {
    fen = kStartFen;
    ++i;
  } else if (i < w.size() && w[i] == "fen") {
    for (++i; i < w.size() && w[i] != "moves"; ++i) fen += (fen.empty() ? "" : " ") + w[i];
  }
  _fen.clear();
  if (fen.empty() || !_pos->setFromFen(fen.c_str(), _profile)) {
    out << "info string refused position: " << args << std::endl;
    return;
  }
  if (i < w.size() && w[i] == "moves") {
    for (++i; i < w.size(); ++i) {
      Move m = _pos->moveFromText(w[i]);
      if (m == kNoMove) {
        out << "info string illegal move " << w[i] << std::endl;
        return;
      }
      _pos->doMove(m);
      // The FEN carries everything the engine is given, so a long game restarts from it.
      if (_pos->plyCount() > Position::kMaxStates / 2)
        _pos->setFromFen(_pos->toFen().c_str(), _profile);
    }
  }
  _fen = _pos->toFen();
}

void Session::setOption(const std::string& args, std::ostream& out) {
  // "name <id> value <x>"; the names here are single words.
  const std::vector<std::string> w = words(args);
  if (w.size() < 4 || w[0] != "name" || w[2] != "value") {
    out << "info string malformed option: " << args << std::endl;
    return;
  }
  const std::string& name = w[1];
  const std::string& value = w[3];
  if (name == "Level") {
    _level = std::clamp(toInt(value, _level), 1, 5);
  } else if (name == "Threads") {
    _threads = std::clamp(toInt(value, _threads), 1, 8);
  } else if (name == "RulesProfile") {
    auto it = std::find(std::begin(kProfileNames), std::end(kProfileNames), value);
    if (it == std::end(kProfileNames))
      out << "info string unknown rules profile " << value << std::endl;
    else
      _profile = int(it - std::begin(kProfileNames));
  } else {
    out << "info string unknown option " << name << std::endl;
  }
}

void Session::go(const std::string& args, std::ostream& out) {
  const std::vector<std::string> w = words(args);
  GoParams params;
  for (std::size_t i = 0; i + 1 < w.size(); ++i) {
    int* field = w[i] == "movetime"    ? &params.movetime
                 : w[i] == "wtime"     ? &params.wtime
                 : w[i] == "btime"     ? &params.btime
                 : w[i] == "winc"      ? &params.winc
                 : w[i] == "binc"      ? &params.binc
                 : w[i] == "movestogo" ? &params.movestogo
                                       : nullptr;
    if (field) *field = toInt(w[++i], *field);
  }
  char move[16] = {};
  if (_fen.empty() || !zor_set_position_fen_with_rules(_fen.c_str(), _profile) ||
      !zor_set_difficulty_level(_level) || !zor_set_threads(_threads) ||
      !zor_best_move_time(thinkTimeMs(params, _pos->sideToMove() == kWhite, _level), move,
                          sizeof move)) {
    out << "info string no position to search\nbestmove 0000" << std::endl;
    return;
  }
  out << "bestmove " << move << std::endl;
}

}  // namespace zorvathan::engine::uci
