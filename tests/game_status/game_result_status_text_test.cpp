/*
 * Checks that each game result status has the expected full and compact text in English and
 * Arabic, and that a status view model is first resolved to a status and then given the same text.
 * Each case holds a status with both of its expected texts. One table helper runs every case
 * through both localize functions, so a table lists a status only once.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QString>

#include "core/game/game_result_status_text.h"
#include "l10n/localization_lookup.h"

namespace zorvathan {
namespace {

using Status = GameResultStatus;

// A status with its full text and its compact text, both written as UTF-16 literals so that Arabic
// and other non-Latin text is compared exactly.
struct TextCase {
  Status status;
  const char16_t* full;
  const char16_t* compact;
};

void expectTexts(const AppLocalizations& l, std::initializer_list<TextCase> cases) {
  for (const TextCase& c : cases) {
    // The trace shows the status's integer value, so a failure inside the loop names the case that
    // failed.
    SCOPED_TRACE(static_cast<int>(c.status));
    EXPECT_EQ(localizeGameResultStatus(l, c.status), QString::fromUtf16(c.full));
    EXPECT_EQ(localizeCompactGameResultStatus(l, c.status), QString::fromUtf16(c.compact));
  }
}

// In English the compact form turns every decisive ending into "White wins!" or "Black wins!" and
// every kind of draw into "Draw". Turn, analysis, AI, own result and abort texts, and plain
// "Checkmate" without a winner, stay the same in both forms.
TEST(GameResultStatusText, English) {
  const AppLocalizations english = lookupAppLocalizations(QLocale(u"en"_qs));
  expectTexts(english,
              {
                  {Status::whiteToMove, u"White to Move", u"White to Move"},
                  {Status::blackToMove, u"Black to Move", u"Black to Move"},
                  {Status::yourTurn, u"Your turn", u"Your turn"},
                  {Status::analysis, u"Analysis", u"Analysis"},
                  {Status::aiLevelThinking, u"AI is thinking", u"AI is thinking"},
                  {Status::aiVsAiLevelThinking, u"AI vs AI is playing", u"AI vs AI is playing"},
                  {Status::aiVsAiPaused, u"AI vs AI is paused", u"AI vs AI is paused"},
                  {Status::checkmate, u"Checkmate", u"Checkmate"},
                  {Status::whiteWinsByCheckmate, u"White wins by checkmate", u"White wins!"},
                  {Status::blackWinsByCheckmate, u"Black wins by checkmate", u"Black wins!"},
                  {Status::whiteWinsByResignation, u"White wins by resignation", u"White wins!"},
                  {Status::blackWinsByResignation, u"Black wins by resignation", u"Black wins!"},
                  {Status::stalemate, u"Stalemate", u"Draw"},
                  {Status::drawByAgreement, u"Draw by agreement", u"Draw"},
                  {Status::drawByRepetition, u"Draw by repetition", u"Draw"},
                  {Status::drawByFivefoldRepetition, u"Draw by fivefold repetition", u"Draw"},
                  {Status::drawBySeventyFiveMoveRule, u"Draw by seventy-five-move rule", u"Draw"},
                  {Status::drawByInsufficientMaterial, u"Draw by insufficient material", u"Draw"},
                  {Status::whiteWinsOnTime, u"White wins on time", u"White wins!"},
                  {Status::blackWinsOnTime, u"Black wins on time", u"Black wins!"},
                  {Status::drawByTimeoutInsufficientMaterial,
                   u"Draw: timeout with insufficient material", u"Draw"},
                  {Status::whiteWins, u"White wins!", u"White wins!"},
                  {Status::blackWins, u"Black wins!", u"Black wins!"},
                  {Status::youWin, u"You Win!", u"You Win!"},
                  {Status::youLose, u"You Lose :(", u"You Lose :("},
                  {Status::gameAborted, u"Game aborted — the first move was never made.",
                   u"Game aborted — the first move was never made."},
              });
}

// The assert stops the test unless the Arabic lookup reads right to left. The table covers only
// some statuses, and again folds draws into one compact word and wins into a shorter winner text.
TEST(GameResultStatusText, Arabic) {
  const AppLocalizations arabic = lookupAppLocalizations(QLocale(u"ar"_qs));
  ASSERT_EQ(arabic.textDirection(), Qt::RightToLeft);
  expectTexts(arabic,
              {
                  {Status::whiteToMove, u"دور الأبيض", u"دور الأبيض"},
                  {Status::yourTurn, u"دورك", u"دورك"},
                  {Status::analysis, u"تحليل", u"تحليل"},
                  {Status::aiLevelThinking, u"الذكاء الاصطناعي يفكر", u"الذكاء الاصطناعي يفكر"},
                  {Status::checkmate, u"كش مات", u"كش مات"},
                  {Status::whiteWinsByCheckmate, u"فاز الأبيض بكش مات", u"فاز الأبيض!"},
                  {Status::blackWinsByResignation, u"فاز الأسود باستسلام الأبيض", u"فاز الأسود!"},
                  {Status::blackWinsOnTime, u"فاز الأسود بانتهاء وقت الأبيض", u"فاز الأسود!"},
                  {Status::stalemate, u"جمود", u"تعادل"},
                  {Status::drawByRepetition, u"تعادل بتكرار الوضعية", u"تعادل"},
                  {Status::drawByTimeoutInsufficientMaterial,
                   u"تعادل: انتهى الوقت مع عدم كفاية المادة", u"تعادل"},
                  {Status::youLose, u"لقد خسرت :(", u"لقد خسرت :("},
              });
}

// A checkmate in a two-player game won by player2 must give the same text as
// Status::blackWinsByCheckmate, in both languages.
TEST(GameResultStatusText, ViewModelIsResolvedFirst) {
  const AppLocalizations english = lookupAppLocalizations(QLocale(u"en"_qs));
  const AppLocalizations arabic = lookupAppLocalizations(QLocale(u"ar"_qs));
  GameStatusViewModel viewModel;
  viewModel.gameOver = true;
  viewModel.endReason = GameEndReason::checkmate;
  viewModel.playerCount = 2;
  viewModel.resultWinner = Player::player2;
  EXPECT_EQ(localizeGameResultForViewModel(english, viewModel), u"Black wins by checkmate"_qs);
  EXPECT_EQ(localizeCompactGameResultForViewModel(english, viewModel), u"Black wins!"_qs);
  EXPECT_EQ(localizeCompactGameResultForViewModel(arabic, viewModel), u"فاز الأسود!"_qs);

  // With threefold repetition as the end reason, no winner and the stalemate flag also set, the
  // expected Arabic text is the drawByRepetition one, so the end reason outranks the stalemate
  // flag.
  viewModel.endReason = GameEndReason::threefoldRepetition;
  viewModel.resultWinner.reset();
  viewModel.stalemate = true;
  EXPECT_EQ(localizeGameResultForViewModel(arabic, viewModel), u"تعادل بتكرار الوضعية"_qs);
  EXPECT_EQ(localizeCompactGameResultForViewModel(english, viewModel), u"Draw"_qs);
}

}  // namespace
}  // namespace zorvathan
