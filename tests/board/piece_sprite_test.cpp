/*
 * Covers the piece picture cache and the piece sprite. For PieceSvgCache it checks the key format,
 * the rewriting of translucent colours into opaque hex plus an opacity attribute Qt can paint,
 * that two concurrent loads each get their own picture, and that a missing file throws. For
 * ChessPieceSprite it checks per-frame movement and snapping, that settling needs a loaded
 * picture, that a generation counter lets the newest load win, and that a theme or type change
 * starts a reload. Asynchronous work is started with testing::start and finished by pumping the
 * event loop until done.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "board/asset_caches.h"
#include "board/chess_piece_sprite.h"
#include "board/piece_svg_cache.h"
#include "support/widget_test_support.h"

namespace zorvathan {
namespace {

using testing::pumpUntil;
using testing::start;

// All pieces built here share id 7, so they stand for the same piece on different tiles or in
// different forms.
ChessPiece pieceOn(int tile, ChessPieceType type = ChessPieceType::knight,
                   Player side = Player::player1) {
  ChessPiece piece;
  piece.id = 7;
  piece.type = type;
  piece.player = side;
  piece.tile = tile;
  return piece;
}

// Runs a task without value in the background; done() tells when it ended.
std::shared_ptr<testing::Awaited<int>> startTask(QCoro::Task<> task) {
  return start([](QCoro::Task<> inner) -> QCoro::Task<int> {
    co_await std::move(inner);
    co_return 0;
  }(std::move(task)));
}

QImage renderPicture(SvgPicture& picture, int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter canvas(&image);
  picture.draw(canvas, QRectF(0, 0, size, size));
  return image;
}

TEST(PieceSvgCacheTest, KeyWritesTheRatioAsShortestDecimal) {
  const QString path = QStringLiteral("assets/images/pieces/classic/king_white.svg");
  // Whole ratios still keep one decimal, e.g. "@2.0", while 2.5 stays "@2.5".
  EXPECT_EQ(PieceSvgCache::cacheKey(path, 2.0), path + QStringLiteral("@2.0"));
  EXPECT_EQ(PieceSvgCache::cacheKey(path, 3.0), path + QStringLiteral("@3.0"));
  EXPECT_EQ(PieceSvgCache::cacheKey(path, 2.5), path + QStringLiteral("@2.5"));
}

TEST(PieceSvgCacheTest, TranslucentColoursBecomeHexWithOpacity) {
  struct Case {
    const char* in;
    const char* out;
  };
  // rgba alpha moves into the matching opacity attribute, and an eight-digit alpha byte of 0x80
  // becomes 128/255 ≈ 0.501961. An existing opacity is multiplied, 0.5 × 0.5 = 0.25; style
  // declarations gain an opacity property; opaque colours pass unchanged.
  const Case cases[] = {
      {R"x(<rect fill="rgba(255, 0, 0, 0.5)"/>)x",
       R"x(<rect fill="#FF0000" fill-opacity="0.5"/>)x"},
      {R"x(<rect stroke="#00FF0080"/>)x",
       R"x(<rect stroke="#00FF00" stroke-opacity="0.501961"/>)x"},
      {R"x(<stop stop-color="rgba(0,0,255,0.25)"/>)x",
       R"x(<stop stop-color="#0000FF" stop-opacity="0.25"/>)x"},
      {R"x(<rect fill="rgba(10,20,30,0.5)" fill-opacity="0.5"/>)x",
       R"x(<rect fill="#0A141E" fill-opacity="0.25"/>)x"},
      {R"x(<rect style="fill:rgba(255,255,255,0.4);stroke:#000"/>)x",
       R"x(<rect style="fill:#FFFFFF;fill-opacity:0.4;stroke:#000"/>)x"},
      {R"x(<rect fill="#123456"/>)x", R"x(<rect fill="#123456"/>)x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PieceSvgCache::rewriteTranslucentColours(c.in).toStdString(), c.out);
  }
}

TEST(PieceSvgCacheTest, RewrittenTranslucentFillIsDrawn) {
  const QByteArray svg = PieceSvgCache::rewriteTranslucentColours(
      R"x(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">)x"
      R"x(<rect width="10" height="10" fill="rgba(255,0,0,0.5)"/></svg>)x");
  SvgPicture picture(svg, 1.0);
  ASSERT_TRUE(picture.isValid());
  const QColor centre = renderPicture(picture, 20).pixelColor(10, 10);
  EXPECT_EQ(centre.red(), 255);
  // Half opacity of 255 is about 128; the tolerance allows for rounding.
  EXPECT_NEAR(centre.alpha(), 128, 2);
}

TEST(PieceSvgCacheTest, EveryCallerGetsItsOwnPictureFromOneRead) {
  const QString path = ChessPieceSprite::assetPathFor(QStringLiteral("Classic"),
                                                      ChessPieceType::amazon, Player::player2);
  EXPECT_EQ(path, QStringLiteral("assets/images/pieces/classic/amazon_black.svg"));
  auto first = start(PieceSvgCache::loadSvg(path, 2.0));
  // Two loads of the same path and ratio run at the same time.
  auto second = start(PieceSvgCache::loadSvg(path, 2.0));
  ASSERT_TRUE(pumpUntil([&] { return first->done() && second->done(); }));
  EXPECT_TRUE(PieceSvgCache::isWarm(path, 2.0));
  ASSERT_TRUE(*first->value && *second->value);
  // Each caller gets a separate object, so changing one picture cannot affect the other.
  EXPECT_NE(first->value->get(), second->value->get());
  const QImage image = renderPicture(**first->value, 64);
  // Near the middle of a 64-pixel square the piece should be almost opaque.
  EXPECT_GT(qAlpha(image.pixel(32, 40)), 200);  // the piece covers the middle of its square
}

TEST(PieceSvgCacheTest, MissingPictureFails) {
  bool failed = false;
  // The load reports the missing file by throwing AssetLoadError, caught inside the coroutine so
  // the flag can record it.
  auto attempt = [&]() -> QCoro::Task<int> {
    try {
      co_await PieceSvgCache::loadSvg(QStringLiteral("assets/images/pieces/none/king_white.svg"),
                                      2.0);
    } catch (const AssetLoadError&) {
      failed = true;
    }
    co_return 0;
  };
  auto run = start(attempt());
  ASSERT_TRUE(pumpUntil([&] { return run->done(); }));
  EXPECT_TRUE(failed);
}

TEST(ChessPieceSpriteTest, SnapsWithinHalfAUnitAndApproachesOtherwise) {
  const double tileSize = 50;
  const double dt = 1.0 / 60.0;
  // The share of the remaining distance covered in one frame: 1 − e^(−12/60) ≈ 0.181.
  const double f = 1.0 - std::exp(-12.0 * dt);
  struct Case {
    double offset;
    double expectedX;
  };
  // Target x of tile 9 is 50.
  const Case cases[] = {{0.4, 50.0}, {-0.4, 50.0}, {0.6, 50.6 - 0.6 * f}, {100.0, 150 - 100 * f}};
  for (const Case& c : cases) {
    ChessPieceSprite sprite(pieceOn(9), QStringLiteral("Classic"));
    // Places the sprite on its tile for this size before x is offset by hand.
    sprite._setPosition(tileSize);
    sprite.drawable = true;
    sprite.x = 50 + c.offset;
    const bool settled = sprite.update(QStringLiteral("Classic"), pieceOn(9), tileSize, dt);
    EXPECT_NEAR(*sprite.x, c.expectedX, 1e-9) << c.offset;
    // Only a snapped sprite reports itself settled.
    EXPECT_EQ(settled, std::abs(c.offset) <= 0.5) << c.offset;
  }
}

TEST(ChessPieceSpriteTest, AnimatesTowardsANewTileAndSettlesOnlyWhenDrawable) {
  ChessPieceSprite sprite(pieceOn(57), QStringLiteral("Classic"));
  // At a tile of 40, square 57 sits at (40, 280) and square 42 at (80, 200).
  sprite._setPosition(40);
  const ChessPiece moved = pieceOn(42);  // b1 to c3
  double previousDistance = 1e9;
  int frames = 0;
  // Steps until the sprite lands exactly on the target, capped at 200 frames so a stall cannot
  // hang the test.
  while (!(sprite.x == 80.0 && sprite.y == 200.0) && frames < 200) {
    EXPECT_FALSE(sprite.update(QStringLiteral("Classic"), moved, 40, 1.0 / 60.0));
    const double distance = std::hypot(80.0 - *sprite.x, 200.0 - *sprite.y);
    EXPECT_LT(distance, previousDistance);
    previousDistance = distance;
    ++frames;
  }
  // Under 120 frames at 60 per second is less than two seconds.
  EXPECT_LT(frames, 120);  // well within two seconds
  EXPECT_EQ(sprite.tile, 42);
  // At its tile, but its picture never loaded: not settled.
  EXPECT_FALSE(sprite.update(QStringLiteral("Classic"), moved, 40, 1.0 / 60.0));
  sprite.drawable = true;
  // Same position and now drawable, so this update reports settled.
  EXPECT_TRUE(sprite.update(QStringLiteral("Classic"), moved, 40, 1.0 / 60.0));
}

TEST(ChessPieceSpriteTest, NewestLoadDeliversWhicheverFinishesFirst) {
  ChessPieceSprite sprite(pieceOn(0, ChessPieceType::pawn), QStringLiteral("Classic"));
  auto older = startTask(sprite.initSprite(pieceOn(0, ChessPieceType::pawn)));
  sprite.pieceType = ChessPieceType::queen;
  // The type is changed before the second load so that load is the newest; two loads bring the
  // generation to 2.
  auto newer = startTask(sprite.initSprite(pieceOn(0, ChessPieceType::queen)));
  ASSERT_TRUE(pumpUntil([&] { return older->done() && newer->done(); }));
  EXPECT_EQ(sprite.loadGeneration, 2);
  ASSERT_TRUE(sprite.drawable);
  // The queen's crown reaches higher than a pawn's head.
  const QImage shown = renderPicture(*sprite.picture, 100);
  int top = 100;
  // Finds the first row from the top with a pixel over half opaque.
  for (int y = 0; y < 100 && top == 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      if (qAlpha(shown.pixel(x, y)) > 128) {
        top = y;
        break;
      }
    }
  }
  // A top edge above row 25 shows the queen's picture is the one drawn, whichever load finished
  // last.
  EXPECT_LT(top, 25);
}

TEST(ChessPieceSpriteTest, ThemeOrTypeChangeLoadsANewPicture) {
  ChessPieceSprite sprite(pieceOn(12, ChessPieceType::pawn), QStringLiteral("Classic"));
  auto first = startTask(sprite.initSprite(pieceOn(12, ChessPieceType::pawn)));
  ASSERT_TRUE(pumpUntil([&] { return first->done(); }));
  ASSERT_TRUE(sprite.drawable);
  sprite._setPosition(30);

  SvgPicturePtr shown = sprite.picture;
  const int generation = sprite.loadGeneration;
  // A different theme name makes update start a new load and bump the generation.
  sprite.update(QStringLiteral("Classic Gradient"), pieceOn(12, ChessPieceType::pawn), 30, 0.016);
  EXPECT_EQ(sprite.themeName, QStringLiteral("Classic Gradient"));
  EXPECT_EQ(sprite.loadGeneration, generation + 1);
  ASSERT_TRUE(pumpUntil([&] { return sprite.drawable && sprite.picture != shown; }));

  // A promotion turns the same sprite into the new piece.
  shown = sprite.picture;
  // Snapping to tile 4 at size 30 places the sprite at once at column 4, row 0, so x = 120 and y =
  // 0.
  sprite.snapToPiece(pieceOn(4, ChessPieceType::chancellor), QStringLiteral("Classic Gradient"),
                     30);
  EXPECT_EQ(sprite.pieceType, ChessPieceType::chancellor);
  EXPECT_EQ(sprite.loadGeneration, generation + 2);
  EXPECT_EQ(sprite.x, 120.0);
  EXPECT_EQ(sprite.y, 0.0);
  EXPECT_TRUE(pumpUntil([&] { return sprite.drawable && sprite.picture != shown; }));

  // Nothing changed: no new load.
  sprite.snapToPiece(pieceOn(5, ChessPieceType::chancellor), QStringLiteral("Classic Gradient"),
                     30);
  EXPECT_EQ(sprite.loadGeneration, generation + 2);
}

TEST(ChessPieceSpriteTest, PictureRatioIsAtLeastTwo) {
  // The picture scale factor must not fall below 2.
  EXPECT_GE(ChessPieceSprite::pictureRatio(), 2.0);
}

}  // namespace
}  // namespace zorvathan
