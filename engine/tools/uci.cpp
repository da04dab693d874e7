#include "uci.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <sstream>

#include "position.h"
#include "threads.h"

namespace zorvathan::engine::uci {

namespace {

constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 -";
constexpr const char* kProfileNames[3] = {"auto", "standard", "variant"};
// Half the game's table, which is sized for moves of seconds: at the short times matches are
// played at, the speed of a table that stays more in the cache is worth more than what a bigger
// one keeps (at 100 ms a move, 9% more nodes a second and ahead of 32 MB in self-play).
constexpr int kDefaultHashMegabytes = 16;
constexpr int kMaxHashMegabytes = 4096;
constexpr int kDefaultMoveOverheadMs = 10;
constexpr int kMaxMoveOverheadMs = 5000;
// Text from the other side is quoted back only this far: a refused line may be megabytes.
constexpr std::size_t kQuoteLength = 64;

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string quoted(const std::string& text) {
  if (text.size() <= kQuoteLength) return text;
  return text.substr(0, kQuoteLength) + "... (" + std::to_string(text.size()) + " characters)";
}

// A whole decimal number, clamped to [low, high]; none for anything else.
std::optional<long long> number(const std::string& text, long long low, long long high) {
  long long value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  if (error == std::errc::result_out_of_range) {
    value = text.starts_with('-') ? low : high;
  } else if (error != std::errc() || at != end) {
    return std::nullopt;
  }
  return std::clamp(value, low, high);
}

std::optional<int> intNumber(const std::string& text) {
  auto value = number(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  return value ? std::optional<int>(int(*value)) : std::nullopt;
}

// UCI move text as the engine writes it; GUIs also send the promotion letter in upper case.
std::string engineMoveText(std::string text) {
  if (text.size() == 5) text[4] = char(std::tolower(static_cast<unsigned char>(text[4])));
  return text;
}

std::int64_t steadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string scoreText(int score) {
  const int mate = mateInMoves(score);
  return mate ? "mate " + std::to_string(mate) : "cp " + std::to_string(score);
}

std::string infoLine(const Position& root, const IterationReport& r) {
  std::string line = "info depth " + std::to_string(r.depth) +
                     " seldepth " + std::to_string(std::max(r.selDepth, r.depth)) + " score " +
                     scoreText(r.score) + " nodes " + std::to_string(r.nodes) + " nps " +
                     std::to_string(r.nodes * 1000 / std::uint64_t(std::max<std::int64_t>(
                                                        1, r.elapsedMs))) +
                     " time " + std::to_string(r.elapsedMs) + " pv";
  for (Move m : r.pv) line += " " + root.moveToText(m);
  return line;
}

}  // namespace

GoParams parseGo(const std::string& args) {
  static const std::vector<std::string> kKeywords = {
      "searchmoves", "ponder", "wtime", "btime", "winc",  "binc",
      "movestogo",   "depth",  "nodes", "mate",  "movetime", "infinite"};
  const auto isKeyword = [](const std::string& w) {
    return std::find(kKeywords.begin(), kKeywords.end(), w) != kKeywords.end();
  };
  const std::vector<std::string> w = words(args);
  GoParams go;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const std::string& key = w[i];
    if (key == "infinite") {
      go.infinite = true;
    } else if (key == "ponder") {
      go.ponder = true;
    } else if (key == "searchmoves") {
      for (; i + 1 < w.size() && !isKeyword(w[i + 1]); ++i) go.searchMoves.push_back(w[i + 1]);
    } else if (i + 1 < w.size() && !isKeyword(w[i + 1])) {
      const std::string& value = w[++i];
      if (key == "nodes") {
        if (auto n = number(value, 1, std::numeric_limits<long long>::max()))
          go.nodes = std::uint64_t(*n);
        continue;
      }
      const std::optional<int> n = intNumber(value);
      if (!n) continue;
      if (key == "movetime") go.movetime = n;
      else if (key == "wtime") go.wtime = n;
      else if (key == "btime") go.btime = n;
      else if (key == "winc") go.winc = std::max(0, *n);
      else if (key == "binc") go.binc = std::max(0, *n);
      else if (key == "movestogo") go.movestogo = std::max(0, *n);
      else if (key == "depth") go.depth = n;
      else if (key == "mate") go.mate = n;
    }
  }
  return go;
}

int thinkTimeMs(const GoParams& go, bool whiteToMove, int level, int overheadMs) {
  if (go.movetime) return std::max(1, *go.movetime);
  const std::optional<int>& left = whiteToMove ? go.wtime : go.btime;
  if (!left) return 1000 * std::clamp(level, 1, 5);
  if (*left <= 0) return 1;
  const std::int64_t inc = whiteToMove ? go.winc : go.binc;
  // A share of what is left, plus most of the increment; never more than a third of the clock
  // and a margin for the answer's way back to the GUI.
  const int movesLeft = go.movestogo > 0 ? std::min(go.movestogo, 30) : 30;
  const std::int64_t share = *left / movesLeft + inc * 3 / 4;
  return int(std::max<std::int64_t>(1, std::min<std::int64_t>(share, *left / 3) - overheadMs));
}

Session::Session(std::ostream& out)
    : _out(out),
      _pos(std::make_unique<Position>()),
      _tt(std::make_unique<TranspositionTable>()),
      _memory(std::make_unique<SearchMemory>()),
      _hashMegabytes(kDefaultHashMegabytes),
      _moveOverheadMs(kDefaultMoveOverheadMs) {
  initAttacks();
  zobrist::init();
  if (!_tt->resize(std::size_t(_hashMegabytes))) _tt->resize(1);
}

Session::~Session() {
  stopSearch();
}

void Session::writeLine(const std::string& line) {
  std::lock_guard lock(_outMutex);
  _out << line << std::endl;
}

bool Session::handle(const std::string& line) {
  std::istringstream in(line);
  std::string command, rest;
  in >> command;
  std::getline(in, rest);
  // Answered at once, also while a search runs.
  if (command == "uci") {
    writeLine("id name Zorvathan\nid author the Zorvathan developers\n"
              "option name Level type spin default 5 min 1 max 5\n"
              "option name Threads type spin default 1 min 1 max " +
              std::to_string(kMaxThreads) + "\noption name Hash type spin default " +
              std::to_string(kDefaultHashMegabytes) + " min 1 max " +
              std::to_string(kMaxHashMegabytes) +
              "\noption name Move Overhead type spin default " +
              std::to_string(kDefaultMoveOverheadMs) + " min 0 max " +
              std::to_string(kMaxMoveOverheadMs) +
              "\noption name Ponder type check default false\n"
              "option name RulesProfile type combo default auto var auto var standard var "
              "variant\nuciok");
  } else if (command == "isready") {
    writeLine("readyok");
  } else if (command == "stop") {
    stopSearch();
  } else if (command == "ponderhit") {
    {
      std::lock_guard lock(_searchMutex);
      _ponderHitAtMs = steadyNowMs();
      _ponderHit = true;
    }
    _searchWake.notify_all();
  } else if (command == "quit") {
    stopSearch();
    return false;
  } else if (command == "position" || command == "setoption" || command == "ucinewgame" ||
             command == "go") {
    // A GUI sends these only after the best move; one that does not gets it first.
    stopSearch();
    if (command == "position") setPosition(rest);
    else if (command == "setoption") setOption(rest);
    else if (command == "ucinewgame") newGame();
    else go(rest);
  }
  // debug, register and anything unknown: nothing to do.
  return true;
}

void Session::finish() {
  if (_searchUnbounded) stopSearch();
  else joinSearch();
}

void Session::stopSearch() {
  {
    std::lock_guard lock(_searchMutex);
    _stopRequested = true;
  }
  _searchWake.notify_all();
  joinSearch();
}

void Session::joinSearch() {
  if (_search.joinable()) _search.join();
}

void Session::newGame() {
  _tt->clear();
  _memory = std::make_unique<SearchMemory>();
}

void Session::setPosition(const std::string& args) {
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
    writeLine("info string refused position: " + quoted(args));
    return;
  }
  if (i < w.size() && w[i] == "moves") {
    for (++i; i < w.size(); ++i) {
      const Move m = _pos->moveFromText(engineMoveText(w[i]));
      if (m == kNoMove) {
        // The moves before it stand: a GUI that lost its way still gets a sound position.
        writeLine("info string illegal move " + quoted(w[i]) + ", position kept before it");
        break;
      }
      _pos->doMove(m);
      // The FEN carries everything the engine is given, so a long game restarts from it.
      if (_pos->plyCount() > Position::kMaxStates / 2)
        _pos->setFromFen(_pos->toFen().c_str(), _profile);
    }
  }
  _fen = _pos->toFen();
}

void Session::setOption(const std::string& args) {
  // "name <id> [value <x>]": the id may hold blanks; neither it nor the value is case-sensitive.
  const std::vector<std::string> w = words(args);
  std::string name, value;
  std::string* field = nullptr;
  for (const std::string& word : w) {
    const std::string lower = lowerCase(word);
    if (lower == "name" && !field) {
      field = &name;
    } else if (lower == "value" && field == &name) {
      field = &value;
    } else if (field) {
      *field += (field->empty() ? "" : " ") + lower;
    }
  }
  if (name.empty()) {
    writeLine("info string malformed option: " + quoted(args));
    return;
  }
  const auto spin = [&](int current, int low, int high) {
    const auto n = number(value, low, high);
    if (!n) writeLine("info string option " + quoted(name) + " needs a number");
    return n ? int(*n) : current;
  };
  if (name == "level") {
    _level = spin(_level, 1, 5);
  } else if (name == "threads") {
    _threads = spin(_threads, 1, kMaxThreads);
  } else if (name == "hash") {
    const int megabytes = spin(_hashMegabytes, 1, kMaxHashMegabytes);
    if (megabytes != _hashMegabytes) {
      if (_tt->resize(std::size_t(megabytes)))
        _hashMegabytes = megabytes;
      else
        writeLine("info string no memory for a hash table of " + std::to_string(megabytes) +
                  " MB, kept " + std::to_string(_hashMegabytes) + " MB");
    }
  } else if (name == "move overhead") {
    _moveOverheadMs = spin(_moveOverheadMs, 0, kMaxMoveOverheadMs);
  } else if (name == "ponder") {
    // The GUI tells whether it will ask for pondering; nothing to prepare for it.
  } else if (name == "rulesprofile") {
    auto it = std::find(std::begin(kProfileNames), std::end(kProfileNames), value);
    if (it == std::end(kProfileNames))
      writeLine("info string unknown rules profile " + quoted(value));
    else
      _profile = int(it - std::begin(kProfileNames));
  } else {
    writeLine("info string unknown option " + quoted(name));
  }
}

void Session::go(const std::string& args) {
  const GoParams params = parseGo(args);
  if (_fen.empty()) {
    writeLine("info string no position to search\nbestmove 0000");
    return;
  }
  auto root = std::make_unique<Position>(*_pos);
  const bool white = root->sideToMove() == kWhite;
  const bool clockGiven = params.movetime || (white ? params.wtime : params.btime);
  const bool timed =
      !params.infinite && (clockGiven || (!params.depth && !params.nodes && !params.mate));
  const int thinkMs = timed ? thinkTimeMs(params, white, _level, _moveOverheadMs) : 0;

  SearchLimits limits = limitsForLevel(_level, std::max(1, thinkMs));
  // Pondering keeps the clock's time for after the ponderhit.
  if (!timed || params.ponder) limits.timeMs = 0;
  const int ponderBudgetMs = params.ponder ? thinkMs : 0;
  if (params.depth) limits.maxDepth = std::clamp(*params.depth, 1, kMaxPly - 1);
  if (params.nodes)
    limits.maxNodes = limits.maxNodes ? std::min(limits.maxNodes, *params.nodes) : *params.nodes;
  limits.seed = _random();
  for (const std::string& text : params.searchMoves) {
    const Move m = root->moveFromText(engineMoveText(text));
    if (m == kNoMove)
      writeLine("info string searchmoves: no legal move " + quoted(text));
    else
      limits.rootMoves.push_back(m);
  }

  _stopRequested = false;
  _ponderHit = false;
  _searchUnbounded = params.infinite || params.ponder;
  // "go mate n" searches until a mate in at most n moves is proved (or another limit ends it).
  const int mateLimit = params.mate.value_or(0);
  auto mateProved = std::make_shared<std::atomic<bool>>(false);
  limits.stopWhen = [this, ponderBudgetMs, mateProved] {
    if (_stopRequested.load(std::memory_order_relaxed) || mateProved->load()) return true;
    return ponderBudgetMs > 0 && _ponderHit.load() &&
           steadyNowMs() - _ponderHitAtMs.load() >= ponderBudgetMs;
  };
  const Position* reportRoot = root.get();
  limits.onIteration = [this, reportRoot, mateLimit, mateProved](const IterationReport& r) {
    writeLine(infoLine(*reportRoot, r));
    const int mate = mateInMoves(r.score);
    if (mate > 0 && mate <= mateLimit) *mateProved = true;
  };
  _search = std::thread([this, root = std::move(root), limits = std::move(limits),
                         infinite = params.infinite, ponder = params.ponder]() mutable {
    searchAndAnswer(std::move(root), std::move(limits), infinite, ponder);
  });
}

void Session::searchAndAnswer(std::unique_ptr<Position> root, SearchLimits limits, bool infinite,
                              bool ponder) {
  const auto start = std::chrono::steady_clock::now();
  std::string answer = "(none)";
  SearchResult result;
  if (countLegal(*root) > 0) {
    result = runSearch(*root, limits, _threads, *_tt, _memory.get());
    answer = root->moveToText(result.bestMove);
    const std::vector<Move> line = principalVariation(*root, *_tt, result.bestMove, 2);
    if (line.size() == 2) answer += " ponder " + root->moveToText(line[1]);
  }
  // The protocol forbids answering an infinite search, or a ponder search before its
  // ponderhit, until the GUI asks.
  if (infinite || ponder) {
    std::unique_lock lock(_searchMutex);
    _searchWake.wait(lock, [&] { return _stopRequested || (ponder && !infinite && _ponderHit); });
  }
  const std::int64_t elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count();
  writeLine("info nodes " + std::to_string(result.nodes) + " nps " +
            std::to_string(result.nodes * 1000 /
                           std::uint64_t(std::max<std::int64_t>(1, elapsedMs))) +
            " time " + std::to_string(elapsedMs) + "\nbestmove " + answer);
}

void serve(std::istream& in, std::ostream& out) {
  // std::cin comes tied to std::cout: its flush before each read would race the search
  // thread's writes and could send a best move twice, the copy read as the next answer.
  in.tie(nullptr);
  Session session(out);
  for (std::string line; std::getline(in, line);)
    if (!session.handle(line)) return;
  session.finish();
}

}  // namespace zorvathan::engine::uci
