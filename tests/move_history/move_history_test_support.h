#pragma once

#include <QDir>
#include <QImage>
#include <QScrollArea>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <optional>

#include "core/analysis/game_review.h"
#include "support/widget_test_support.h"
#include "ui/kit/styled_runs_label.h"
#include "ui/screens/game/move_list.h"
#include "ui/screens/game/move_list_flow.h"
#include "ui/screens/game/move_tape.h"

namespace zorvathan::testing {

// Where the galleries write: ZORVATHAN_GALLERY_DIR, or a temporary folder that lives as long
// as the test binary.
inline QString galleryDir() {
  static QTemporaryDir temporary;
  const QString chosen = qEnvironmentVariable("ZORVATHAN_GALLERY_DIR");
  const QString dir = chosen.isEmpty() ? temporary.path() : chosen;
  QDir().mkpath(dir);
  return dir;
}

// One look of a gallery: its file name, theme and language.
struct GalleryCase {
  const char* name;
  int themeIndex;  // 0 Ocean (dark), 7 Cream (light)
  const char* language;
};

// A reviewed move from the white side's chances before and after it.
inline ReviewedMove verdict(double before, double after,
                            std::optional<MoveMark> mark = std::nullopt) {
  ReviewedMove move;
  move.whiteBefore = before;
  move.whiteAfter = after;
  move.mark = mark;
  return move;
}

// The texts of the list's elements in reading order.
inline QStringList flowTexts(const MoveList& list) {
  QStringList texts;
  for (const MoveListEntry& entry : list.flow()->entries()) texts.append(styledRunsText(entry.runs));
  return texts;
}

// The list's element with this key, or null.
inline const MoveListEntry* flowEntry(const MoveList& list, const QString& key) {
  const int index = list.flow()->indexOf(key);
  return index < 0 ? nullptr : &list.flow()->entries()[index];
}

// Scrolls the list's element with this key into sight and clicks its middle; false when there
// is none.
inline bool clickFlowEntry(const MoveList& list, const QString& key) {
  const QRect rect = list.flow()->entryRect(list.flow()->indexOf(key));
  if (rect.isEmpty()) return false;
  list.scrollArea()->ensureVisible(rect.center().x(), rect.center().y(), rect.width() / 2,
                                   rect.height() / 2);
  pumpEvents();
  QTest::mouseClick(list.flow(), Qt::LeftButton, {}, rect.center());
  pumpEvents();
  return true;
}

// Clicks the middle of a move on the tape as it is scrolled now.
inline void clickTapeTile(MoveTape& tape, int ply) {
  const QRect rect = tape.tiles().at(ply).rect.translated(-tape.scrollOffset(), 0);
  QTest::mouseClick(&tape, Qt::LeftButton, {}, rect.center());
  pumpEvents();
}

// What a widget paints itself in a part of it, on nothing: without the window's background,
// which a widget of its own gets and a child does not.
inline QImage paintedPart(QWidget& widget, const QRect& part) {
  QImage image(part.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(part), QWidget::DrawChildren);
  return image;
}

// How a single label paints these runs at this size: what the list and the tape must show.
inline QImage labelPainting(const QList<TextRun>& runs, const std::optional<RunsBox>& box,
                            QSize size, double opacity = 1.0) {
  StyledRunsLabel label;
  label.setRuns(runs);
  label.setBox(box);
  label.setOpacity(opacity);
  label.resize(size);
  return paintedPart(label, label.rect());
}

}  // namespace zorvathan::testing
