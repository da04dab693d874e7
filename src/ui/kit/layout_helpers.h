#pragma once

#include <QList>
#include <QMargins>
#include <QWidget>

#include "ui/kit/text_block.h"

namespace zorvathan {

// A new widget holding `items` top to bottom with `gap` between them and no margins; null
// entries are left out, so a caller can list parts that only some states show. With
// `stretchAtEnd` the items keep their heights at the top of a taller column.
QWidget* widgetColumn(const QList<QWidget*>& items, int gap, bool stretchAtEnd = false);

// Room around a scrolling list of panels in which their shadows show; beyond it they are cut.
// Panels draw their shadows outside themselves, so the room is a margin the child is laid out in
// and this widget clips at its own edge.
class ShadowRoom : public QWidget {
  Q_OBJECT

 public:
  static inline const QMargins kInsets{10, 7, 10, 13};
  explicit ShadowRoom(QWidget* child, QWidget* parent = nullptr);
};

// Two panes side by side, each half of the width left after the gap, both aligned to the top.
class WideSplitLayout : public QWidget {
  Q_OBJECT

 public:
  WideSplitLayout(QWidget* left, QWidget* right, int gap = 24, QWidget* parent = nullptr);
};

// The empty spacer at the end of scrolling screens; it takes no room.
class BottomPadding : public QWidget {
  Q_OBJECT

 public:
  explicit BottomPadding(QWidget* parent = nullptr);
};

// A section caption: upper case, 11 high, bold, spaced out, in the theme's caption colour.
class SectionLabel : public TextBlock {
  Q_OBJECT

 public:
  explicit SectionLabel(const QString& text, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;

 private:
  void refresh();
};

}  // namespace zorvathan
