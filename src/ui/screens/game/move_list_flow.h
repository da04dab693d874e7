#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "ui/kit/styled_runs_label.h"

namespace zorvathan {

// One element of the list's flow: its runs, box, opacity, key and the position a tap shows.
struct MoveListEntry {
  QList<TextRun> runs;
  std::optional<RunsBox> box;
  double opacity = 1.0;
  QString key;
  std::optional<int> seekTo;

  friend bool operator==(const MoveListEntry&, const MoveListEntry&) = default;
};

// The move list's elements in rows that wrap at the width, left to right in every language,
// painted by this one widget: a long game would cost seconds as a widget per ply. A tap on an
// element with a position asks for that position; other presses go to the parent.
class MoveListFlow : public QWidget {
  Q_OBJECT

 public:
  // The space left and right of the rows; the list's empty hint is inset by the same.
  static constexpr int kSideInset = 12;

  explicit MoveListFlow(QWidget* parent = nullptr);

  // Takes the elements and lays them out again at the present width.
  void setEntries(QList<MoveListEntry> entries);
  const QList<MoveListEntry>& entries() const { return _entries; }
  // Lays the elements out in rows for a width and takes the height they need.
  void layoutForWidth(int width);
  // Where an element is in this widget; empty for an index out of range.
  QRect entryRect(int index) const;
  // The index of the element with this key, or -1.
  int indexOf(const QString& key) const;
  void setOnSeek(std::function<void(int)> onSeek) { _onSeek = std::move(onSeek); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // The element under a point that a tap can seek with, or -1.
  int _tappableAt(QPoint point) const;

  QList<MoveListEntry> _entries;
  std::vector<QSize> _sizes;
  std::vector<QRect> _rects;
  std::function<void(int)> _onSeek;
  int _pressed = -1;
};

}  // namespace zorvathan
