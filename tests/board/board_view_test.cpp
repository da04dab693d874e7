#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <functional>
#include <numbers>

#include "board/chess_game.h"
#include "core/game/app_model.h"
#include "core/persistence/game_state_storage.h"
#include "support/widget_test_support.h"
#include "ui/screens/game/chess_board_widget.h"

namespace zorvathan {
namespace {

using testing::pumpEvents;
using testing::pumpUntil;

// Runs a task without value to its end.
void runToEnd(QCoro::Task<> task) {
  bool done = false;
  auto wrapper = [](QCoro::Task<> inner, bool* flag) -> QCoro::Task<> {
    co_await std::move(inner);
    *flag = true;
  }(std::move(task), &done);
  ASSERT_TRUE(pumpUntil([&] { return done; }));
}

int indexOf(const QStringList& names, const QString& name) {
  return int(names.indexOf(name));
}

int boardThemeIndex(const QString& name) {
  const auto& themes = boardThemes();
  for (int i = 0; i < int(themes.size()); ++i) {
    if (themes[i].name == name) return i;
  }
  return -1;
}

// A two-player game on a board view of 456 by 456 (a square view of 415 inside the frame).
class BoardViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model = std::make_unique<AppModel>();
    runToEnd(model->resetSettingsToDefaults());
    model->setPlayerCount(2);
    model->newGame();
    widget = std::make_unique<ChessBoardWidget>(*model);
    widget->setGame(std::make_unique<ChessGame>(*model->gameController(), *model));
    widget->resize(456, 456);
    widget->show();
    ASSERT_TRUE(pumpUntil([&] { return game() && game()->presentationDone(); }));
    ASSERT_TRUE(pumpUntil([&] { return view().opacity() == 1.0; }));
  }

  ChessGame* game() const { return widget->game(); }
  GameView& view() const { return widget->gameView(); }
  GameController& controller() const { return *model->gameController(); }
  double tile() const { return view().width() / 8.0; }

  // Clicks where the user sees the tile, whichever way the view is turned.
  void tapTile(int index) {
    const QPointF centre((index % 8 + 0.5) * tile(), (index / 8 + 0.5) * tile());
    QPointF seen = centre;
    if (view().turn() == std::numbers::pi) seen = QPointF(view().width(), view().height()) - centre;
    QTest::mouseClick(&view(), Qt::LeftButton, {}, seen.toPoint());
  }

  void settleTurn() {
    const double target = model->isBoardInverted() ? std::numbers::pi : 0.0;
    ASSERT_TRUE(pumpUntil([&] { return view().turn() == target; }));
  }

  void playMove(int from, int to) {
    tapTile(from);
    tapTile(to);
    ASSERT_EQ(controller().board.tiles[to] ? controller().board.tiles[to]->tile : -1, to);
    settleTurn();
  }

  std::unique_ptr<AppModel> model;
  std::unique_ptr<ChessBoardWidget> widget;
};

TEST_F(BoardViewTest, ViewIsSquareInsideTheFrame) {
  EXPECT_EQ(ChessBoardWidget::viewSideFor(QSize(456, 600)), 415);
  EXPECT_EQ(view().width(), 415);
  EXPECT_EQ(view().height(), 415);
  EXPECT_DOUBLE_EQ(*game()->tileSize, 415 / 8.0);
}

TEST_F(BoardViewTest, TapsSelectMoveDeselectAndFlash) {
  tapTile(52);  // e2
  ASSERT_TRUE(controller().selectedPiece());
  EXPECT_EQ(controller().selectedPiece()->tile, 52);
  EXPECT_EQ(controller().validMoves(), (std::vector<int>{44, 36}));

  tapTile(52);  // again: deselect
  EXPECT_FALSE(controller().selectedPiece());
  EXPECT_TRUE(controller().validMoves().empty());

  tapTile(35);  // an empty square with nothing selected
  EXPECT_FALSE(controller().selectedPiece());
  EXPECT_FALSE(game()->invalidMoveTile);

  tapTile(57);  // b1 knight
  tapTile(51);  // d2: own piece that is no target switches the selection
  ASSERT_TRUE(controller().selectedPiece());
  EXPECT_EQ(controller().selectedPiece()->tile, 51);

  tapTile(27);  // d5: not a target, flashes and keeps the selection
  EXPECT_EQ(game()->invalidMoveTile, 27);
  tapTile(28);  // a second miss moves the flash
  EXPECT_EQ(game()->invalidMoveTile, 28);
  EXPECT_EQ(controller().selectedPiece()->tile, 51);
  EXPECT_TRUE(pumpUntil([&] { return !game()->invalidMoveTile; }, 1500));

  tapTile(35);  // d4: a target, the pawn moves
  EXPECT_EQ(controller().board.tiles[35]->type, ChessPieceType::pawn);
  EXPECT_FALSE(controller().board.tiles[51]);
  EXPECT_EQ(controller().lastMove(), (Move{51, 35}));
}

TEST_F(BoardViewTest, BoardTurnedForBlackMapsTapsToTheTilesSeen) {
  playMove(52, 36);  // e4; Black to move, the board turns
  EXPECT_TRUE(model->isBoardInverted());
  EXPECT_EQ(view().turn(), std::numbers::pi);
  ASSERT_TRUE(pumpUntil([&] { return game()->rotationProgress >= 1.0; }));
  EXPECT_EQ(game()->rotation, std::numbers::pi);

  // a8 is what the user sees at the bottom right.
  const QPoint bottomRight(view().width() - int(tile() / 2), view().height() - int(tile() / 2));
  EXPECT_EQ(view().toViewCoordinates(bottomRight).toPoint(),
            QPoint(int(tile() / 2), int(tile() / 2)));

  tapTile(12);  // e7, seen near the bottom
  ASSERT_TRUE(controller().selectedPiece());
  EXPECT_EQ(controller().selectedPiece()->tile, 12);
  tapTile(28);
  EXPECT_EQ(controller().board.tiles[28]->player, Player::player2);
}

TEST_F(BoardViewTest, MovedSpriteAnimatesAndTheLoopStopsOnceSettled) {
  ASSERT_TRUE(pumpUntil([&] { return !view().loopRunning(); }));
  const int idleFrames = view().framesRun();
  pumpEvents(80);
  EXPECT_EQ(view().framesRun(), idleFrames);

  const int pawnId = controller().board.tiles[52]->id;
  tapTile(52);
  tapTile(36);
  ChessPieceSprite& sprite = *game()->sprites.at(pawnId);
  // Stepped by hand: the sprite heads for e4 and gets closer every frame.
  const double targetY = 4 * tile();
  double distance = std::abs(*sprite.y - targetY);
  EXPECT_GT(distance, tile());
  view().pauseLoop();
  for (int frame = 0; frame < 5; ++frame) {
    view().stepFrame(1.0 / 60.0);
    const double now = std::abs(*sprite.y - targetY);
    EXPECT_LT(now, distance);
    distance = now;
  }
  for (int frame = 0; frame < 300 && sprite.y != targetY; ++frame) view().stepFrame(1.0 / 60.0);
  EXPECT_EQ(sprite.y, targetY);
  EXPECT_EQ(sprite.x, 4 * tile());

  // Once the turn and the pieces settle, the loop stops by itself.
  view().resumeLoop();
  ASSERT_TRUE(pumpUntil([&] { return !view().loopRunning(); }));
  const int settledFrames = view().framesRun();
  pumpEvents(80);
  EXPECT_EQ(view().framesRun(), settledFrames);
  EXPECT_TRUE(game()->activePieces.empty());
}

TEST_F(BoardViewTest, PromotionKeepsTheSpriteAndChangesItsPicture) {
  ChessPiecePtr pawn = controller().board.tiles[48];  // a2
  ChessPieceSprite* before = game()->sprites.at(pawn->id).get();
  const SvgPicturePtr oldPicture = before->picture;
  pawn->type = ChessPieceType::archbishop;
  controller().notifyBoardStateChanged();
  EXPECT_TRUE(view().loopRunning());
  ASSERT_TRUE(pumpUntil([&] { return before->pieceType == ChessPieceType::archbishop; }));
  ASSERT_TRUE(pumpUntil([&] { return before->drawable; }));
  EXPECT_EQ(game()->sprites.at(pawn->id).get(), before);
  EXPECT_NE(before->picture, oldPicture);
}

TEST_F(BoardViewTest, TapsAreIgnoredWhileTheLocalSideMayNotMove) {
  model->setPlayerCount(3);  // engine against engine: nobody taps
  view().pauseLoop();
  tapTile(52);
  EXPECT_TRUE(view().loopRunning());  // the tap still wakes the loop
  EXPECT_FALSE(controller().selectedPiece());
}

TEST_F(BoardViewTest, ThemeChangesRepaintAndReloadPictures) {
  const BoardPaints before = game()->paints;
  runToEnd(model->setBoardTheme(boardThemeIndex(QStringLiteral("Ocean"))));
  ASSERT_TRUE(pumpUntil([&] { return game()->paints.themeName == QStringLiteral("Ocean"); }));
  EXPECT_FALSE(game()->paints == before);
  EXPECT_FALSE(game()->boardImageKey);  // Ocean has no texture

  runToEnd(
      model->setPieceTheme(indexOf(sortedPieceThemes(), QStringLiteral("Classic"))));
  ASSERT_TRUE(pumpUntil([&] {
    for (const auto& [id, sprite] : game()->sprites) {
      if (sprite->themeName != QStringLiteral("Classic") || !sprite->drawable) return false;
    }
    return true;
  }));
}

// Every way the model takes its running controller away while the board draws it, with a threat
// shown so the frame loop never settles: the renderer lets go before the old controller is
// deleted, and its frames run and paint on without it.
TEST_F(BoardViewTest, ARendererLetsGoOfTheControllerTheModelReplaces) {
  struct Case {
    const char* name;
    std::function<void(AppModel&)> replace;
  };
  const std::vector<Case> cases = {
      {"a new game", [](AppModel& m) { m.newGame(); }},
      {"a restored game",
       [](AppModel& m) { m.restoreGameStateFromMap(GameStateStorage::buildStateSnapshot(m)); }},
      {"the game screen left", [](AppModel& m) { m.exitChessView(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model->newGame();
    widget->setGame(std::make_unique<ChessGame>(*model->gameController(), *model));
    ASSERT_TRUE(pumpUntil([&] { return game()->presentationDone(); }));
    ASSERT_TRUE(controller().applyResolvedEngineMove(Move{52, 36}));  // e4
    ASSERT_TRUE(controller().applyResolvedEngineMove(Move{11, 27}));  // d5 attacks it
    controller().setHintKind(GameController::HintKind::threat);
    controller().setHintMove(Move{27, 36});
    ASSERT_TRUE(pumpUntil([&] { return game()->marksVisible; }));
    ASSERT_TRUE(view().loopRunning());

    const QPointer<GameController> old = model->gameController();
    c.replace(*model);
    ASSERT_TRUE(old);  // deleted only once control is back in the event loop
    EXPECT_EQ(game()->controller(), nullptr);
    const auto stepAndPaint = [&] {
      for (int frame = 0; frame < 3; ++frame) {
        view().stepFrame(1.0 / 60.0);
        view().grab();
      }
    };
    stepAndPaint();
    ASSERT_TRUE(pumpUntil([&] { return !old; }));
    stepAndPaint();
    EXPECT_TRUE(game()->sprites.empty());
    EXPECT_FALSE(game()->marksVisible);
    EXPECT_TRUE(pumpUntil([&] { return !view().loopRunning(); }));
  }
}

// Renders the marks on several boards in both piece sets and checks each mark's colour where it
// must be. With ZORVATHAN_BOARD_SHOTS set to a folder the pictures are kept there to look at.
TEST_F(BoardViewTest, RendersMarksInBothPieceThemesOnSeveralBoards) {
  playMove(52, 36);  // e4
  playMove(13, 29);  // f5
  playMove(59, 31);  // Qh5+
  ASSERT_EQ(controller().checkTile(), 4);
  tapTile(14);  // g7: its only move is g6
  ASSERT_EQ(controller().validMoves(), (std::vector<int>{22}));
  controller().setHintMove(Move{14, 22});

  const QString shots = qEnvironmentVariable("ZORVATHAN_BOARD_SHOTS");
  const QStringList boards = {QStringLiteral("Mahogany"), QStringLiteral("Classic"),
                              QStringLiteral("Ocean"), QStringLiteral("Rosewood")};
  for (const QString& pieceTheme : sortedPieceThemes()) {
    runToEnd(model->setPieceTheme(indexOf(sortedPieceThemes(), pieceTheme)));
    for (const QString& board : boards) {
      SCOPED_TRACE((pieceTheme + QStringLiteral(" on ") + board).toStdString());
      runToEnd(model->setBoardTheme(boardThemeIndex(board)));
      ASSERT_TRUE(pumpUntil([&] {
        bool ready = game()->paints.themeName == board &&
                     (boardThemes()[boardThemeIndex(board)].imagePath.has_value() ==
                      game()->boardImageKey.has_value());
        for (const auto& [id, sprite] : game()->sprites) {
          ready = ready && sprite->drawable && sprite->themeName == pieceTheme;
        }
        return ready && game()->activePieces.empty();
      }));
      const QImage image = view().grab().toImage().convertToFormat(QImage::Format_ARGB32);
      if (!shots.isEmpty()) {
        image.save(QDir(shots).filePath(QStringLiteral("%1_%2.png").arg(pieceTheme, board)));
      }
      const BoardPaints& paints = game()->paints;
      // Seen from Black: tile t shows at the mirrored place.
      const auto seen = [&](double x, double y) {
        return image.pixelColor(int(view().width() - x), int(view().height() - y));
      };
      const double s = tile();
      // The check mark on e8, at the corner of its square (the king covers the middle).
      const QColor check = seen(4 * s + 3, 3);
      EXPECT_NEAR(check.red(), toQColor(paints.checkPaint).red(), 3);
      EXPECT_NEAR(check.green(), toQColor(paints.checkPaint).green(), 3);
      // The legal-target dot on g6 sits above the arrow's tip.
      const QColor dot = seen(6.5 * s, 2.5 * s);
      const QColor underDot = seen(6 * s + 3, 2 * s + 3);
      EXPECT_NE(dot, underDot);
      // The hint arrow's head just above g6 is the own-move green.
      const QColor shaft = seen(6.5 * s, 2.2 * s);
      EXPECT_GT(shaft.green(), shaft.red() + 40);
      // The latest move's squares are tinted: d1 (empty now) differs from a plain square.
      const QColor latest = seen(3 * s + 3, 7 * s + 3);
      const QColor plain = seen(6 * s + 3, 5 * s + 3);  // g3, same colour as d1
      EXPECT_NE(latest, plain);
    }
  }
}

}  // namespace
}  // namespace zorvathan
