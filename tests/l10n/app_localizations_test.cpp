/*
 * Checks the English catalogue returned by lookupAppLocalizations. Fixed texts must come back word
 * for word, and each operation must fill its arguments into its English sentence. Arguments must
 * be inserted unchanged, and the army-weight text must not depend on its number. A fixture gives
 * every test its own English catalogue, and a last test loads five catalogues through the shared
 * catalogueOf helper to see that numbers stay ASCII digits whatever the script.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <functional>

#include "catalogue_test_support.h"
#include "l10n/app_localizations.h"

namespace zorvathan {
namespace {

class EnglishCatalogue : public ::testing::Test {
 protected:
  // Built anew for each TEST_F, so no test can see state left by another.
  const AppLocalizations english = lookupAppLocalizations(QLocale(u"en"_qs));
};

TEST_F(EnglishCatalogue, PlainTextsAreExact) {
  EXPECT_EQ(english.whiteToMove(), u"White to Move"_qs);
  EXPECT_EQ(english.wood(), u"Oak"_qs);
  EXPECT_EQ(english.start(), u"New Classic Game"_qs);
  EXPECT_EQ(english.resumeGame(), u"Saved Games"_qs);
  EXPECT_EQ(english.savedGamesTitle(), u"Saved games"_qs);
  EXPECT_EQ(english.delete_(), u"Delete"_qs);
  EXPECT_EQ(english.gameAborted(), u"Game aborted — the first move was never made."_qs);
  EXPECT_EQ(english.playFromFenPlaceholder(),
            u"FEN, or an analysis snapshot starting with \"1. e4 …\""_qs);
  // Only the opening of this long text is pinned; the rest may change without failing here.
  EXPECT_TRUE(english.onboardingAnalysisDescAfter().startsWith(
      u"1. When the game ends, press Analyse Game in the result window.\n2. Go back"_qs));
  // The generic lookup by MessageKey must give the same string as the named accessor.
  EXPECT_EQ(english.text(MessageKey::whiteToMove), english.whiteToMove());
}

TEST_F(EnglishCatalogue, OperationsFillTheirArguments) {
  const AppLocalizations& l = english;
  // Each actual value is computed while the array is built, so every operation runs before any
  // check; key labels the case in failure output.
  const struct {
    const char* key;
    QString actual;
    QString expected;
  } cases[] = {
      {"aiLevelThinking", l.aiLevelThinking(), u"AI is thinking"_qs},
      {"aiVsAiLevelThinking", l.aiVsAiLevelThinking(), u"AI vs AI is playing"_qs},
      {"aiVsAiPaused", l.aiVsAiPaused(), u"AI vs AI is paused"_qs},
      {"armyWeightMustEqual", l.armyWeightMustEqual(39),
       u"Each side must total exactly 39 army weight before start."_qs},
      {"diagnosticsReportSent", l.diagnosticsReportSent(u"A-17"_qs),
       u"Report sent. Its number is A-17."_qs},
      {"engineMoveDelaySeconds", l.engineMoveDelaySeconds(3), u"3s"_qs},
      {"evaluationBarLabel", l.evaluationBarLabel(62, 38), u"Evaluation: White 62%, Black 38%"_qs},
      {"lanDrawOfferDeclined", l.lanDrawOfferDeclined(u"Mira"_qs),
       u"Mira declined the draw offer."_qs},
      {"lanOpponentLockedStatus", l.lanOpponentLockedStatus(l.lanLocked()),
       u"Opponent: "_qs + l.lanLocked()},
      {"lanPausedByPeer", l.lanPausedByPeer(u"Mira"_qs), u"Mira paused the match."_qs},
      {"lanResumedByPeer", l.lanResumedByPeer(u"Mira"_qs), u"Mira resumed the match."_qs},
      {"lanYouLockedStatus", l.lanYouLockedStatus(l.lanNotLockedYet()),
       u"You: "_qs + l.lanNotLockedYet()},
      {"linuxUpdateAvailableBody", l.linuxUpdateAvailableBody(u"1.3.2"_qs),
       u"Zorvathan 1.3.2 is available."_qs},
      {"matchPausedCountdown", l.matchPausedCountdown(45), u"Resumes automatically in 45s"_qs},
      {"mistakePuzzleAnswer", l.mistakePuzzleAnswer(u"Nf3"_qs), u"The better move: Nf3."_qs},
      {"mistakePuzzleChecking", l.mistakePuzzleChecking(u"Nf3"_qs), u"Checking Nf3…"_qs},
      {"mistakePuzzleNoEngine", l.mistakePuzzleNoEngine(u"Nf3"_qs),
       u"The engine is not running, so Nf3 cannot be checked."_qs},
      {"mistakePuzzlePrompt", l.mistakePuzzlePrompt(u"Qxb7"_qs),
       u"In your game: Qxb7. Find a better move."_qs},
      {"mistakePuzzleSolved", l.mistakePuzzleSolved(u"Nf3"_qs), u"Nf3 — that's it."_qs},
      {"mistakePuzzleWrong", l.mistakePuzzleWrong(u"Nf3"_qs), u"Nf3 is not better. Try again."_qs},
      {"onboardingStepOfCount", l.onboardingStepOfCount(2, 3), u"Step 2 of 3"_qs},
      {"onlineLobbyTimeControlLine", l.onlineLobbyTimeControlLine(u"5 min"_qs),
       u"Time control: 5 min"_qs},
      {"onlineTimeControlNoIncrement", l.onlineTimeControlNoIncrement(10), u"10 min"_qs},
      {"onlineTimeControlWithIncrement", l.onlineTimeControlWithIncrement(5, 3),
       u"5 min + 3 s per move"_qs},
      {"playFromFenErrorAmbiguousMove", l.playFromFenErrorAmbiguousMove(12, u"Nd2"_qs),
       u"Move 12, \"Nd2\", matches more than one piece and does not say which."_qs},
      {"playFromFenErrorIllegalMove", l.playFromFenErrorIllegalMove(7, u"Ke3"_qs),
       u"Move 7, \"Ke3\", is not legal in the position it was reached in. The move list may be "
       u"incomplete or from a different game."_qs},
      {"playFromFenErrorUnreadableMove", l.playFromFenErrorUnreadableMove(3, u"Zz9"_qs),
       u"Move 3 could not be read: \"Zz9\"."_qs},
      {"savedGameMoveLine", l.savedGameMoveLine(u"Two players"_qs, 41),
       u"Two players · 41 moves"_qs},
      {"setupPresetPieceCount", l.setupPresetPieceCount(16), u"16 pieces"_qs},
  };
  // Ties the table to the operation list: adding an operation without a case here makes this count
  // differ and the test fail.
  EXPECT_EQ(std::size(cases), operationKeyCount);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(c.actual, c.expected);
  }
}

TEST_F(EnglishCatalogue, ArgumentsAreInsertedAsTheyAre) {
  // An empty argument leaves nothing between "is" and the full stop.
  EXPECT_EQ(english.diagnosticsReportSent(QString()), u"Report sent. Its number is ."_qs);
  // Nothing in an argument is interpreted, trimmed or escaped.
  EXPECT_EQ(english.lanPausedByPeer(u" {name} %1 \"x\" "_qs),
            u" {name} %1 \"x\"  paused the match."_qs);
  // Percentages outside 0 to 100, and negative ones, are written out as given.
  EXPECT_EQ(english.evaluationBarLabel(-5, 1000000), u"Evaluation: White -5%, Black 1000000%"_qs);
}

// The English sentence has 39 written into it, so 0, a negative weight and 39 all produce the same
// text.
TEST_F(EnglishCatalogue, ArmyWeightTextIgnoresTheWeight) {
  EXPECT_EQ(english.armyWeightMustEqual(0), english.armyWeightMustEqual(39));
  EXPECT_EQ(english.armyWeightMustEqual(-12), english.armyWeightMustEqual(39));
}

// Runs on the Arabic, Urdu, Hindi, Bengali and English catalogues; in each, 62, 38, 5, 3 and -7
// must appear as ASCII characters, not as the script's own digits.
TEST(OperationDigits, NumbersAreAsciiInEveryScript) {
  for (const char* code : {"ar", "ur", "hi", "bn", "en"}) {
    SCOPED_TRACE(code);
    const AppLocalizations catalogue = testing::catalogueOf(QString::fromLatin1(code));
    const QString evaluation = catalogue.evaluationBarLabel(62, 38);
    EXPECT_TRUE(evaluation.contains(u"62"_qs) && evaluation.contains(u"38"_qs))
        << evaluation.toStdString();
    const QString increment = catalogue.onlineTimeControlWithIncrement(5, 3);
    // This check is looser than the one above: it only needs the single characters '5' and '3'
    // somewhere in the text.
    EXPECT_TRUE(increment.contains(u'5') && increment.contains(u'3')) << increment.toStdString();
    // A negative count must keep its ASCII minus sign next to the digit.
    EXPECT_TRUE(catalogue.matchPausedCountdown(-7).contains(u"-7"_qs));
  }
}

}  // namespace
}  // namespace zorvathan
