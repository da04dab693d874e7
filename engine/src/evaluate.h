#pragma once

#include "position.h"

namespace zorvathan::engine {

// One value per type for move ordering and exchange tests.
extern const int kSeeValue[kPieceTypeCount];

void initEvaluation();

// Static evaluation in centipawns from the side to move.
int evaluate(const Position& pos);

// How often each weight entered one evaluation, White's count less Black's, and the parts of
// the king danger, which is not linear in its weights. For fitting the weights to positions.
struct EvalTrace {
  int material[kPieceTypeCount] = {};
  int mobility[kPieceTypeCount] = {};
  int square[kPieceTypeCount][32] = {};
  int passed[8] = {};
  int passedBlocked[8] = {};
  int passedFree[8] = {};
  int passedKingRace[8] = {};
  int doubled = 0, isolated = 0, rookOpenFile = 0, rookHalfOpenFile = 0, bishopPair = 0;
  int shelterNear = 0, shelterFar = 0, threatByPawn = 0, threatByMinor = 0, hanging = 0;
  int threatByMajor = 0;
  // Per side: attackers of the king zone by type, squares of the zone they hit, safe checks.
  int kingAttackers[2][kPieceTypeCount] = {};
  int kingZoneHits[2] = {};
  int safeChecks[2] = {};
  int phase = 0;      // 0 (end game) .. 24
  int scaleDown = 1;  // the blended score is divided by this
};

// The evaluation of `evaluate`, with its trace filled in.
int evaluateTraced(const Position& pos, EvalTrace& trace);

}  // namespace zorvathan::engine
