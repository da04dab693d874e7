#pragma once

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "core/analysis/game_review.h"

namespace zorvathan {

// The fixed, already reviewed game of the analysis lesson. Squares are tile indices (0 = a8).
struct LessonBetterMove {
  int from;
  QString san;
  int to;
};
struct LessonMove {
  std::optional<LessonBetterMove> better;
  QString fen;  // the position after the move
  int from;
  int to;
  std::optional<MoveMark> mark;
  QString san;
  double white;  // White's winning chances after the move
};
using LessonLine = std::vector<LessonMove>;

struct LessonStep {
  std::vector<LessonLine> lines;
  int startLine;
  int startPosition;
  bool showBetter;
};

inline const QString kLessonStartFen = QStringLiteral("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w");

// The game: 1. e4 e5 2. Nf3 Nc6 3. Bc4 Nd4? 4. Nxe5? Qg5 5. Nxf7?? Qxg2 6. Rf1?? Qxe4+ 7. Be2 Nf3#.
const LessonLine& analysisGame();
// The four steps: marks, better move, a new branch, after the game.
const std::array<LessonStep, 4>& analysisLessonSteps();

// What the review graph draws for a line: White's chances ply by ply from 0.545, and the marks.
std::vector<std::optional<ReviewedMove>> analysisReviewedMoves(const LessonLine& line);

// The 64 squares from a8 to h1 of a FEN's placement field; ' ' for an empty square.
std::array<char, 64> lessonSquares(const QString& fen);

}  // namespace zorvathan
