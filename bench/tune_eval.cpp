// Fits the evaluation's weights to positions of played games (bench/tune_games.py).
//
// Each quiet position (side to move not in check, the move played not a capture or a
// promotion) is labelled with a mix of the game's result and the searching engine's score,
// and the weights are moved by gradient descent (Adam) to make the evaluation, through a
// logistic curve, predict that label. A tenth of the games is held out to show whether the
// fit carries over to positions it has not seen. The fitted weights are written in the form
// of engine/src/eval_weights.h.
//
//   tune_eval GAMES OUT_HEADER [--lambda L] [--iterations N] [--rate R] [--reg C]

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bitboard.h"
#include "eval_weights.h"
#include "evaluate.h"
#include "position.h"

using namespace zorvathan::engine;

namespace {

// The weights as one vector: every pair of weights.h as two entries (mg, eg), then the king
// attack weights and the safe-check weight (middle game only).
struct Layout {
  // Each of the first eight fields is the first pair index of its group. Pair i lives in entries
  // 2i (middle game) and 2i+1 (end game). kingAttack, safeCheck and size are entry indices into
  // the flat vector, not pair indices.
  int material = 0, mobility = 0, square = 0, passed = 0, passedBlocked = 0, passedFree = 0;
  int passedKingRace = 0, scalars = 0;
  int kingAttack = 0, safeCheck = 0, size = 0;
};
// Must match the length and order of scalarWeights, scalarNames and the scalars array in sampleOf,
// since index i in each names the same term.
constexpr int kScalarCount = 11;

// Groups get consecutive pair indices. With P piece types, material takes 0..P-1, mobility
// P..2P-1, squares 2P..34P-1, and the four passed groups 8 each, so scalars end at n = 34P+43
// pairs. The vector then has 2n + P + 1 entries.
Layout makeLayout() {
  Layout l;
  int n = 0;
  l.material = n, n += kPieceTypeCount;
  l.mobility = n, n += kPieceTypeCount;
  l.square = n, n += kPieceTypeCount * 32;
  l.passed = n, n += 8;
  l.passedBlocked = n, n += 8;
  l.passedFree = n, n += 8;
  l.passedKingRace = n, n += 8;
  l.scalars = n, n += kScalarCount;
  // Pairs so far; the king's weights follow as single entries.
  l.kingAttack = 2 * n;
  l.safeCheck = l.kingAttack + kPieceTypeCount;
  l.size = l.safeCheck + 1;
  return l;
}

// Read by initialWeights to seed the scalar pairs. scalarNames gives the identifiers writeHeader
// prints for the same index.
const EvalPair* scalarWeights[kScalarCount] = {
    &weights::kDoubled,      &weights::kIsolated,      &weights::kRookOpenFile,
    &weights::kRookHalfOpenFile, &weights::kBishopPair, &weights::kShelterNear,
    &weights::kShelterFar,   &weights::kThreatByPawn,  &weights::kThreatByMinor,
    &weights::kHanging,      &weights::kThreatByMajor};
const char* scalarNames[kScalarCount] = {"Doubled",     "Isolated",    "RookOpenFile",
                                         "RookHalfOpenFile", "BishopPair", "ShelterNear",
                                         "ShelterFar",  "ThreatByPawn", "ThreatByMinor",
                                         "Hanging",     "ThreatByMajor"};

// Copies the compiled weights into the layout. Tuning starts from them, readGames checks the trace
// against the engine with them, and main's regularisation pulls square entries back toward them.
std::vector<double> initialWeights(const Layout& l) {
  std::vector<double> w(l.size);
  // Stores pair `index` into entries 2*index and 2*index+1.
  auto pair = [&](int index, EvalPair p) {
    w[2 * index] = p.mg;
    w[2 * index + 1] = p.eg;
  };
  for (int t = 0; t < kPieceTypeCount; ++t) {
    pair(l.material + t, weights::kMaterial[t]);
    pair(l.mobility + t, weights::kMobility[t]);
    for (int i = 0; i < 32; ++i) pair(l.square + t * 32 + i, weights::kSquare[t][i]);
    w[l.kingAttack + t] = weights::kKingAttackWeight[t];
  }
  for (int r = 0; r < 8; ++r) {
    pair(l.passed + r, weights::kPassed[r]);
    pair(l.passedBlocked + r, weights::kPassedBlocked[r]);
    pair(l.passedFree + r, weights::kPassedFree[r]);
    pair(l.passedKingRace + r, weights::kPassedKingRace[r]);
  }
  for (int i = 0; i < kScalarCount; ++i) pair(l.scalars + i, *scalarWeights[i]);
  w[l.safeCheck] = weights::kSafeCheckWeight;
  return w;
}

// One position's trace in a compact form. Only nonzero feature counts are kept, so evaluating a
// sample costs time in proportion to the features it has. King attack data is kept raw for each
// side because the danger term is not linear in its weights.
struct Sample {
  std::vector<std::pair<short, short>> pairs;  // pair index, White's count less Black's
  unsigned char kingAttackers[2][kPieceTypeCount];
  short zoneHits[2], safeChecks[2];
  float phase;  // of 24
  float scale;  // 1 / scaleDown
  float tempo;  // the side to move's bonus, from White's view
  float label;  // White's expected score
  // Set for every position of a held-out game, so no game has positions on both sides of the
  // split.
  bool heldOut;
};

// Leaves label and heldOut zero for readGames to fill. Counts are narrowed to short.
Sample sampleOf(const Layout& l, const EvalTrace& t, Color stm) {
  Sample s{};
  auto add = [&](int index, int count) {
    // Zero counts are dropped, so they add neither to the evaluation nor to the gradient.
    if (count) s.pairs.emplace_back(short(index), short(count));
  };
  for (int p = 0; p < kPieceTypeCount; ++p) {
    add(l.material + p, t.material[p]);
    add(l.mobility + p, t.mobility[p]);
    for (int i = 0; i < 32; ++i) add(l.square + p * 32 + i, t.square[p][i]);
  }
  for (int r = 0; r < 8; ++r) {
    add(l.passed + r, t.passed[r]);
    add(l.passedBlocked + r, t.passedBlocked[r]);
    add(l.passedFree + r, t.passedFree[r]);
    add(l.passedKingRace + r, t.passedKingRace[r]);
  }
  const int scalars[kScalarCount] = {t.doubled,     t.isolated,   t.rookOpenFile,
                                     t.rookHalfOpenFile, t.bishopPair, t.shelterNear,
                                     t.shelterFar,  t.threatByPawn, t.threatByMinor,
                                     t.hanging,     t.threatByMajor};
  for (int i = 0; i < kScalarCount; ++i) add(l.scalars + i, scalars[i]);
  for (int c = 0; c < 2; ++c) {
    for (int p = 0; p < kPieceTypeCount; ++p) s.kingAttackers[c][p] = t.kingAttackers[c][p];
    s.zoneHits[c] = short(t.kingZoneHits[c]);
    s.safeChecks[c] = short(t.safeChecks[c]);
  }
  s.phase = float(t.phase);
  s.scale = 1.0f / float(t.scaleDown);
  // A fixed ±12, not a tuned weight. It is added after phase blending and scaling, so the gradient
  // never touches it.
  s.tempo = stm == kWhite ? 12 : -12;
  return s;
}

// Danger never exceeds this. At the cap the slope is zero, so capped positions stop moving the
// king weights.
constexpr double kDangerCap = 800;

// One side's king danger, and its slope in `units` (zero when capped or inactive).
double danger(const Layout& l, const std::vector<double>& w, const Sample& s, int c,
              double& slope) {
  // Safe checks count with their weight, zone hits with weight 1, and each attacker type with its
  // kingAttack weight.
  int attackers = 0;
  double units = w[l.safeCheck] * s.safeChecks[c] + s.zoneHits[c];
  for (int p = 0; p < kPieceTypeCount; ++p) {
    attackers += s.kingAttackers[c][p];
    units += w[l.kingAttack + p] * s.kingAttackers[c][p];
  }
  slope = 0;
  // Active only with at least two attackers, or with one attacker and a safe check. Otherwise it
  // contributes 0 and its slope is 0.
  if (!(attackers >= 2 || (attackers && s.safeChecks[c]))) return 0;
  // Quadratic in units. For example, units 10 gives 200, while units 20 gives 800 and already
  // reaches the cap.
  double d = 2 * units * units;
  if (d >= kDangerCap) return kDangerCap;
  // The derivative of 2·units² with respect to units.
  slope = 4 * units;
  return d;
}

// The evaluation from White's view, as the engine computes it (without its integer rounding).
double evaluateSample(const Layout& l, const std::vector<double>& w, const Sample& s) {
  // `slope` is only a required out-argument here; evaluateSample ignores it.
  double mg = 0, eg = 0, slope;
  for (auto [i, n] : s.pairs) {
    mg += w[2 * i] * n;
    eg += w[2 * i + 1] * n;
  }
  // Danger with index 0 adds to White's middle-game score and index 1 subtracts. The end game gets
  // no king danger.
  mg += danger(l, w, s, 0, slope) - danger(l, w, s, 1, slope);
  // Phase 24 is pure middle game and 0 pure end game. For example, phase 6 with mg 100 and eg 40
  // gives (600 + 720) / 24 = 55, which is then scaled and offset by the tempo.
  return (mg * s.phase + eg * (24 - s.phase)) / 24 * s.scale + s.tempo;
}

// Maps a White-view evaluation to White's expected score. Eval 0 gives 0.5, and with k = 1 eval
// 400 gives 1/(1+0.1) ≈ 0.909. A larger k steepens the curve.
double sigmoid(double k, double eval) {
  return 1 / (1 + std::pow(10.0, -k * eval / 400));
}

// Mean squared error between label and prediction over either the training samples or the held-out
// ones. It returns 0 when that set is empty.
double loss(const Layout& l, const std::vector<double>& w, const std::vector<Sample>& samples,
            double k, bool heldOut) {
  double sum = 0;
  long n = 0;
  for (const Sample& s : samples) {
    if (s.heldOut != heldOut) continue;
    double e = s.label - sigmoid(k, evaluateSample(l, w, s));
    sum += e * e;
    ++n;
  }
  return n ? sum / double(n) : 0;
}

// Mean gradient of the training loss, by the chain rule through the sigmoid, the phase blend and,
// for king weights, the danger slope.
void gradient(const Layout& l, const std::vector<double>& w, const std::vector<Sample>& samples,
              double k, std::vector<double>& g) {
  std::fill(g.begin(), g.end(), 0.0);
  long n = 0;
  for (const Sample& s : samples) {
    if (s.heldOut) continue;
    ++n;
    double p = sigmoid(k, evaluateSample(l, w, s));
    // d(loss)/d(eval)
    double d = -2 * (s.label - p) * p * (1 - p) * std::log(10.0) * k / 400 * s.scale;
    // The share of the gradient that reaches middle-game and end-game weights, in proportion to
    // the phase.
    double dmg = d * s.phase / 24, deg = d * (24 - s.phase) / 24;
    for (auto [i, c] : s.pairs) {
      g[2 * i] += dmg * c;
      g[2 * i + 1] += deg * c;
    }
    for (int c = 0; c < 2; ++c) {
      double slope;
      danger(l, w, s, c, slope);
      // Inactive or capped danger has zero slope and so adds nothing to the king weights.
      if (slope == 0) continue;
      // Matches evaluateSample, where index 1's danger is subtracted.
      double sign = c == 0 ? 1 : -1;
      for (int p2 = 0; p2 < kPieceTypeCount; ++p2)
        g[l.kingAttack + p2] += sign * dmg * slope * s.kingAttackers[c][p2];
      // Zone hits carry no weight, so only attacker types and safe checks receive gradient.
      g[l.safeCheck] += sign * dmg * slope * s.safeChecks[c];
    }
  }
  // Averaged over training samples so that it is the gradient of `loss` with heldOut false.
  for (double& x : g) x /= double(n);
}

// A move to an empty square that is neither a promotion nor en passant. En passant is tested
// separately because its target square is empty.
bool isQuietMove(const Position& pos, Move m) {
  return pos.pieceOn(moveTo(m)) == kNoPiece && !isPromotion(m) && moveKind(m) != kEnPassant;
}

// Splits on any whitespace. An empty field gives no words.
std::vector<std::string> split(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Each tab-separated line holds White's result, the FEN in two fields joined by a space, the moves
// from that FEN to the first sampled position, the played moves and one score per move (side to
// move's view, "-" for none). `worst` returns the largest gap between the trace model and the
// engine.
std::vector<Sample> readGames(const Layout& l, const char* path, double lambda, int& worst) {
  std::vector<Sample> samples;
  std::ifstream in(path);
  auto pos = std::make_unique<Position>();
  const std::vector<double> w = initialWeights(l);
  std::string line;
  long games = 0;
  worst = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream ss(line);
    for (std::string f; std::getline(ss, f, '\t');) fields.push_back(f);
    // Lines with fewer than six fields are skipped without a message and are not counted as games.
    if (fields.size() < 6) continue;
    const double result = std::atof(fields[0].c_str());
    const std::string fen = fields[1] + " " + fields[2];
    // A bad FEN is reported and the line skipped before the game counter moves, so it does not
    // shift which games are held out.
    if (!pos->setFromFen(fen.c_str(), kAutoDetect)) {
      std::fprintf(stderr, "bad FEN %s\n", fen.c_str());
      continue;
    }
    bool ok = true;
    for (const std::string& text : split(fields[3])) {
      Move m = pos->moveFromText(text);
      // An unreadable move before the sampled part marks the game bad. ok then stops the sampling
      // loop, but the game still counts toward the held-out cycle.
      if (m == kNoMove) {
        ok = false;
        break;
      }
      pos->doMove(m);
    }
    // Games with zero-based index 9, 19, 29 and so on are held out, which is one in ten.
    const bool heldOut = games++ % 10 == 9;
    std::vector<std::string> moves = split(fields[4]), scores = split(fields[5]);
    for (size_t i = 0; ok && i < moves.size() && i < scores.size(); ++i) {
      Move m = pos->moveFromText(moves[i]);
      // Stops before the position's stack of states fills up.
      if (m == kNoMove || pos->plyCount() >= Position::kMaxStates - 2) break;
      if (scores[i] != "-" && !pos->inCheck() && isQuietMove(*pos, m)) {
        int score = std::atoi(scores[i].c_str());
        // Positions whose search score is 2500 or more in magnitude give no sample.
        if (std::abs(score) < 2500) {
          EvalTrace trace;
          const Color stm = pos->sideToMove();
          int engineEval = evaluateTraced(*pos, trace);
          Sample s = sampleOf(l, trace, stm);
          // The trace must give back the engine's value (up to integer rounding).
          int fromTrace = int(std::lround(evaluateSample(l, w, s)));
          int whiteEval = stm == kWhite ? engineEval : -engineEval;
          // The largest absolute rounding gap seen. main rejects the data if it exceeds 2.
          worst = std::max(worst, std::abs(fromTrace - whiteEval));
          double whiteScore = stm == kWhite ? score : -score;
          // The search score on the same logistic curve with k = 1. For example, a score of 200
          // gives 1/(1+10^-0.5) ≈ 0.760.
          double searched = 1 / (1 + std::pow(10.0, -whiteScore / 400));
          // Lambda 1 uses only the result and 0 only the search. For example, lambda 0.5, a win
          // (1) and a searched value of 0.76 give 0.88.
          s.label = float(lambda * result + (1 - lambda) * searched);
          s.heldOut = heldOut;
          samples.push_back(std::move(s));
        }
      }
      // Played after sampling, so the next index pairs the next move with the position it was
      // played in.
      pos->doMove(m);
    }
  }
  std::fprintf(stderr, "%ld games, %zu positions\n", games, samples.size());
  return samples;
}

// Rounds every weight to the nearest integer and writes the declarations with the same names and
// shapes that initialWeights reads.
void writeHeader(const Layout& l, const std::vector<double>& w, const char* path) {
  auto r = [](double x) { return int(std::lround(x)); };
  auto pair = [&](int index) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "{%d, %d}", r(w[2 * index]), r(w[2 * index + 1]));
    return std::string(buf);
  };
  auto row = [&](int first, int count) {
    std::string s = "{";
    for (int i = 0; i < count; ++i) s += (i ? ", " : "") + pair(first + i);
    return s + "}";
  };
  std::string out =
      "#pragma once\n\n"
      "// Weights of the evaluation in centipawns, middle game and end game. Written by\n"
      "// bench/tune_eval.sh, which fits them to positions of played games.\n\n"
      "#include \"types.h\"\n\n"
      "namespace zorvathan::engine {\n\n"
      "struct EvalPair {\n  int mg, eg;\n};\n\n"
      "namespace weights {\n\n";
  out += "constexpr EvalPair kMaterial[kPieceTypeCount] = " + row(l.material, kPieceTypeCount) +
         ";\n";
  out += "constexpr EvalPair kMobility[kPieceTypeCount] = " + row(l.mobility, kPieceTypeCount) +
         ";\n";
  out += "// By type, from the owner's side: rank 1 to 8, files a-d (e-h mirrored).\n";
  out += "constexpr EvalPair kSquare[kPieceTypeCount][32] = {\n";
  for (int t = 0; t < kPieceTypeCount; ++t) {
    out += "    {";
    for (int rank = 0; rank < 8; ++rank) {
      if (rank) out += ",\n     ";
      // Four files per rank. For example, rank 2 (zero-based) and file c give index 2*4 + 2 = 10
      // within the piece's 32.
      for (int f = 0; f < 4; ++f) out += (f ? ", " : "") + pair(l.square + t * 32 + rank * 4 + f);
    }
    out += "},\n";
  }
  out += "};\n";
  out += "constexpr EvalPair kPassed[8] = " + row(l.passed, 8) + ";\n";
  out += "constexpr EvalPair kPassedBlocked[8] = " + row(l.passedBlocked, 8) + ";\n";
  out += "constexpr EvalPair kPassedFree[8] = " + row(l.passedFree, 8) + ";\n";
  out += "constexpr EvalPair kPassedKingRace[8] = " + row(l.passedKingRace, 8) + ";\n";
  for (int i = 0; i < kScalarCount; ++i)
    out += std::string("constexpr EvalPair k") + scalarNames[i] + " = " + pair(l.scalars + i) +
           ";\n";
  out += "constexpr int kKingAttackWeight[kPieceTypeCount] = {";
  for (int t = 0; t < kPieceTypeCount; ++t)
    out += (t ? ", " : "") + std::to_string(r(w[l.kingAttack + t]));
  out += "};\n";
  out += "constexpr int kSafeCheckWeight = " + std::to_string(r(w[l.safeCheck])) + ";\n";
  out += "\n}  // namespace weights\n}  // namespace zorvathan::engine\n";
  // The stream is temporary, and a failure to open or write the file is not reported.
  std::ofstream(path) << out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: tune_eval GAMES OUT_HEADER [--lambda L] [--iterations N] "
                 "[--rate R] [--reg C]\n");
    return 2;
  }
  double lambda = 0.5, rate = 1.0, reg = 0;
  int iterations = 1000;
  // Options are read in pairs from argv[3]. Unknown names are ignored, and so is a last option
  // without a value.
  for (int i = 3; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--lambda")) lambda = std::atof(argv[i + 1]);
    if (!std::strcmp(argv[i], "--iterations")) iterations = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--rate")) rate = std::atof(argv[i + 1]);
    if (!std::strcmp(argv[i], "--reg")) reg = std::atof(argv[i + 1]);
  }
  // Attack tables, hashing keys and evaluation setup must exist before any position is parsed or
  // evaluated.
  initAttacks();
  zobrist::init();
  initEvaluation();
  const Layout l = makeLayout();
  int worst = 0;
  std::vector<Sample> samples = readGames(l, argv[1], lambda, worst);
  std::fprintf(stderr, "largest difference between trace and engine: %d cp\n", worst);
  // More than rounding: the tuner's model of the evaluation is not the engine's.
  if (worst > 2 || samples.empty()) return 1;

  const std::vector<double> start = initialWeights(l);
  std::vector<double> w = start;
  // The curve's steepness that best fits the present weights; kept while the weights move.
  double k = 1, bestLoss = 1e9;
  // A grid search over k from 0.2 to 3.0 in steps of 0.05 on the training loss.
  for (double kk = 0.2; kk <= 3.0; kk += 0.05) {
    double e = loss(l, w, samples, kk, false);
    if (e < bestLoss) bestLoss = e, k = kk;
  }
  std::fprintf(stderr, "k %.2f: loss %.6f, held out %.6f\n", k, bestLoss,
               loss(l, w, samples, k, true));

  // Adam's first- and second-moment estimates start at zero for every entry.
  std::vector<double> g(w.size()), m(w.size()), v(w.size());
  const double b1 = 0.9, b2 = 0.999;
  for (int it = 1; it <= iterations; ++it) {
    gradient(l, w, samples, k, g);
    for (size_t i = 0; i < w.size(); ++i) {
      // Square-table entries of rare pieces and squares are seen in few positions: held near
      // their start unless the data insists.
      const bool square = int(i) >= 2 * l.square && int(i) < 2 * l.passed;
      // Adds the gradient of reg/2·(w − start)², which pulls square entries toward their starting
      // value.
      double gi = g[i] + (square ? reg * (w[i] - start[i]) : 0);
      m[i] = b1 * m[i] + (1 - b1) * gi;
      v[i] = b2 * v[i] + (1 - b2) * gi * gi;
      // Bias correction for the zero start. At iteration 1, mh equals gi.
      double mh = m[i] / (1 - std::pow(b1, it)), vh = v[i] / (1 - std::pow(b2, it));
      // Each step moves a weight by about `rate` centipawns at most, whatever the gradient's
      // scale.
      w[i] -= rate * mh / (std::sqrt(vh) + 1e-12);
    }
    // King weights below zero would reward being attacked.
    for (int t = 0; t < kPieceTypeCount; ++t) w[l.kingAttack + t] = std::max(0.0, w[l.kingAttack + t]);
    w[l.safeCheck] = std::max(0.0, w[l.safeCheck]);
    // Progress is printed every 100 iterations and at the last one.
    if (it % 100 == 0 || it == iterations)
      std::fprintf(stderr, "iteration %d: loss %.6f, held out %.6f\n", it,
                   loss(l, w, samples, k, false), loss(l, w, samples, k, true));
  }
  writeHeader(l, w, argv[2]);
  return 0;
}
