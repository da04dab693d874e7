/*
 * Holds the fixed data of the Analysis lesson: a 14-ply sample game with marks and better moves,
 * four steps built from it, review verdicts derived from a line, and a parser for a FEN board
 * field. The game and the steps are built once into function-local statics and returned by
 * reference, so callers can keep references into them. Lines that share an opening copy gameSoFar
 * and append plies to it.
 */
#include "ui/screens/onboarding/analysis_lesson.h"

namespace zorvathan {

namespace {

// The fields are given in brace order: better, fen, from, to, mark, san, white; this order must
// match LessonMove's member order. from and to are tiles numbered row * 8 + col from the top, so
// e4 goes from 52 to 36. fen is the position after the move.
LessonMove plain(const char* san, int from, int to, double white, const char* fen) {
  return LessonMove{std::nullopt,  QString::fromLatin1(fen), from, to, std::nullopt,
                    QString::fromLatin1(san), white};
}

// The better move lists a from tile, a SAN and a to tile. Nd4's {6, Nf6, 21} gives an arrow from
// tile 6 to tile 21.
LessonMove marked(const char* san, int from, int to, double white, const char* fen, MoveMark mark,
                  LessonBetterMove better) {
  return LessonMove{std::move(better), QString::fromLatin1(fen), from, to, mark,
                    QString::fromLatin1(san), white};
}

// Plies 1 to 8 of the game.
LessonLine gameSoFar() {
  return {
      plain("e4", 52, 36, 0.539, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1 -"),
      plain("e5", 12, 28, 0.544, "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2 -"),
      plain("Nf3", 62, 45, 0.563,
            "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2 -"),
      plain("Nc6", 1, 18, 0.546,
            "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3 -"),
      plain("Bc4", 61, 34, 0.545,
            "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3 -"),
      marked("Nd4", 18, 35, 0.671,
             "r1bqkbnr/pppp1ppp/8/4p3/2BnP3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4 -", MoveMark::mistake,
             {6, QStringLiteral("Nf6"), 21}),
      marked("Nxe5", 45, 28, 0.555,
             "r1bqkbnr/pppp1ppp/8/4N3/2BnP3/8/PPPP1PPP/RNBQK2R b KQkq - 0 4 -", MoveMark::mistake,
             {45, QStringLiteral("Nxd4"), 35}),
      plain("Qg5", 3, 30, 0.502,
            "r1b1kbnr/pppp1ppp/8/4N1q1/2BnP3/8/PPPP1PPP/RNBQK2R w KQkq - 1 5 -"),
  };
}

// Takes the line by value, so the caller's line stays as it was.
LessonLine withPlies(LessonLine line, std::initializer_list<LessonMove> more) {
  line.insert(line.end(), more);
  return line;
}

}  // namespace

const LessonLine& analysisGame() {
  // gameSoFar's 8 plies plus these six, ending in mate, make 14.
  static const LessonLine game = withPlies(
      gameSoFar(),
      {marked("Nxf7", 28, 13, 0.046,
              "r1b1kbnr/pppp1Npp/8/6q1/2BnP3/8/PPPP1PPP/RNBQK2R b KQkq - 0 5 -", MoveMark::blunder,
              {34, QStringLiteral("Bxf7+"), 13}),
       plain("Qxg2", 30, 54, 0.046,
             "r1b1kbnr/pppp1Npp/8/8/2BnP3/8/PPPP1PqP/RNBQK2R w KQkq - 0 6 -"),
       marked("Rf1", 63, 61, 0.002, "r1b1kbnr/pppp1Npp/8/8/2BnP3/8/PPPP1PqP/RNBQKR2 b Qkq - 1 6 -",
              MoveMark::blunder, {51, QStringLiteral("d3"), 43}),
       plain("Qxe4+", 54, 36, 0.003,
             "r1b1kbnr/pppp1Npp/8/8/2Bnq3/8/PPPP1P1P/RNBQKR2 w Qkq - 0 7 -"),
       plain("Be2", 34, 52, 0.0, "r1b1kbnr/pppp1Npp/8/8/3nq3/8/PPPPBP1P/RNBQKR2 b Qkq - 1 7 -"),
       plain("Nf3#", 35, 45, 0.0, "r1b1kbnr/pppp1Npp/8/8/4q3/5n2/PPPPBP1P/RNBQKR2 w Qkq - 2 8 -")});
  return game;
}

const std::array<LessonStep, 4>& analysisLessonSteps() {
  static const std::array<LessonStep, 4> steps = [] {
    LessonLine soFar = gameSoFar();
    // Keeps the first six plies, then plays Nxd4, the better move for Nxe5, giving 10 plies.
    LessonLine branch(soFar.begin(), soFar.begin() + 6);
    branch.insert(
        branch.end(),
        {plain("Nxd4", 45, 35, 0.653,
               "r1bqkbnr/pppp1ppp/8/4p3/2BNP3/8/PPPP1PPP/RNBQK2R b KQkq - 0 4 -"),
         plain("exd4", 28, 35, 0.671, "r1bqkbnr/pppp1ppp/8/8/2BpP3/8/PPPP1PPP/RNBQK2R w KQkq - 0 5 -"),
         plain("O-O", 60, 62, 0.671, "r1bqkbnr/pppp1ppp/8/8/2BpP3/8/PPPP1PPP/RNBQ1RK1 b kq - 1 5 -"),
         plain("Nf6", 6, 21, 0.717,
               "r1bqkb1r/pppp1ppp/5n2/8/2BpP3/8/PPPP1PPP/RNBQ1RK1 w kq - 2 6 -")});
    // Continues from Nxf7's better move, Bxf7+, giving 12 plies that split from the game at index
    // 8.
    const LessonLine afterGame = withPlies(
        soFar,
        {plain("Bxf7+", 34, 13, 0.598,
               "r1b1kbnr/pppp1Bpp/8/4N1q1/3nP3/8/PPPP1PPP/RNBQK2R b KQkq - 0 5 -"),
         plain("Ke7", 4, 12, 0.54, "r1b2bnr/ppppkBpp/8/4N1q1/3nP3/8/PPPP1PPP/RNBQK2R w KQ - 1 6 -"),
         plain("O-O", 60, 62, 0.557, "r1b2bnr/ppppkBpp/8/4N1q1/3nP3/8/PPPP1PPP/RNBQ1RK1 b - - 2 6 -"),
         plain("Qxe5", 30, 28, 0.546, "r1b2bnr/ppppkBpp/8/4q3/3nP3/8/PPPP1PPP/RNBQ1RK1 w - - 0 7 -")});
    // Each step is lines, start line, start position and showBetter. Step 0 opens just after Nxf7,
    // and step 1 opens just before it so the arrow shows. Step 2 opens at the end of the branch,
    // and step 3 opens on afterGame just after Bxf7+.
    return std::array<LessonStep, 4>{{
        {{analysisGame()}, 0, 9, true},
        {{analysisGame()}, 0, 8, true},
        {{soFar, branch}, 1, 10, false},
        {{analysisGame(), afterGame}, 1, 9, true},
    }};
  }();
  return steps;
}

std::vector<std::optional<ReviewedMove>> analysisReviewedMoves(const LessonLine& line) {
  // Built in place: GCC 12 warns wrongly about moving a verdict into the list.
  std::vector<std::optional<ReviewedMove>> reviewed(line.size());
  // The first move starts from 0.545, and each later move starts from the previous move's white
  // value: e4 goes from 0.545 to 0.539, then e5 from 0.539 to 0.544. Every entry is filled.
  double before = 0.545;
  for (std::size_t i = 0; i < line.size(); ++i) {
    ReviewedMove& verdict = reviewed[i].emplace();
    verdict.whiteBefore = before;
    verdict.whiteAfter = line[i].white;
    verdict.mark = line[i].mark;
    before = line[i].white;
  }
  return reviewed;
}

std::array<char, 64> lessonSquares(const QString& fen) {
  std::array<char, 64> squares;
  squares.fill(' ');
  std::size_t index = 0;
  // Reads only the first space-separated field, filling from index 0 at the top left across each
  // rank. Slashes are skipped and digits skip that many blanks, so "4P3" leaves 4 blanks, then P,
  // then 3 blanks.
  for (const QChar c : fen.section(QLatin1Char(' '), 0, 0)) {
    // Writes happen only while index is below 64. A short field leaves the remaining squares
    // blank.
    if (index >= 64) break;
    if (c == QLatin1Char('/')) continue;
    if (c.isDigit()) {
      index += std::size_t(c.digitValue());
    } else {
      squares[index++] = c.toLatin1();
    }
  }
  return squares;
}

}  // namespace zorvathan
