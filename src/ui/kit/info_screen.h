#pragma once

#include <QColor>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <optional>

#include "ui/kit/screen_header.h"

class QVBoxLayout;

namespace zorvathan {

class BackgroundGlows;

// The frame of the settings, library and information screens: the glowing backdrop, and in
// front of it a column at most 1400 wide, centred, inset from the sides (24 in the wide
// arrangement, 16 otherwise): the header, a gap, the body and the bottom spacer.
//
// The wide (desktop) arrangement is used except in a phone-sized window, where the narrow one
// fits. When the window crosses that line the screen is asked to arrange itself again; it
// keeps its parts (and their state) and only moves them.
class InfoScreen : public QWidget {
  Q_OBJECT

 public:
  explicit InfoScreen(bool showEdgeOrnaments, QWidget* parent = nullptr);

  bool isWide() const { return _wide.value_or(true); }
  ScreenHeader* header() const { return _header; }
  QWidget* body() const { return _body; }

  // The arrangement a window of this size uses.
  static bool wideArrangementFor(const QWidget* widget);

 protected:
  // Called before the first showing and whenever the arrangement changes: build the header and
  // the body for it with setHeader and setBody.
  virtual void arrange(bool wide) = 0;
  // Called on every theme or language change (the frame refreshes itself first).
  virtual void refresh() {}

  // Replace the header or body; the old one is deleted (move parts out of it first).
  void setHeader(ScreenHeader* header);
  void setBody(QWidget* body);
  void setInsets(int top, int bottom);
  void setHeaderGap(int gap);
  BackgroundGlows* backdrop() const { return _backdrop; }

  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ensureArranged();
  void placeColumn();

  BackgroundGlows* _backdrop;
  QWidget* _column;
  QVBoxLayout* _columnLayout;
  QPointer<ScreenHeader> _header;
  QPointer<QWidget> _body;
  std::optional<bool> _wide;
  int _top = 12;
  int _bottom = 24;
};

// A vertical scroll area without frame or background whose thin scroll bar (3 wide, round
// thumb) shows only while the content is taller than the view. The content fills its width.
class ThinScrollArea : public QScrollArea {
  Q_OBJECT

 public:
  explicit ThinScrollArea(QWidget* content = nullptr, QWidget* parent = nullptr);
  void setThumbColor(const QColor& color);

 protected:
  bool event(QEvent* event) override;

 private:
  void refresh();
  std::optional<QColor> _thumb;
};

// A card with the panel decoration: the palette's panel fill, a border of the panel border
// width (outline on dark themes, none on light ones), a corner radius and the panel shadows.
// The child is laid out inside with `padding`.
class PanelCard : public QWidget {
  Q_OBJECT

 public:
  PanelCard(QWidget* child, int padding, double radius = 12, QWidget* parent = nullptr);
  QWidget* child() const { return _child; }
  void setChild(QWidget* child);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<QWidget> _child;
  double _radius;
};

}  // namespace zorvathan

namespace zorvathan {

// A turning arc: the activity indicator of screens that wait for something.
class ActivitySpinner : public QWidget {
  Q_OBJECT

 public:
  explicit ActivitySpinner(double radius, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double _radius;
  int _angle = 0;
};

}  // namespace zorvathan

#include <QTextBrowser>

namespace zorvathan {

// Text that wraps to its width (breaking long words such as addresses when it must), grows to
// the height it needs and can be selected and copied with the usual menu (copy, select all).
// Links in rich text are reported through anchorClicked, never followed inside.
class SelectableText : public QTextBrowser {
  Q_OBJECT

 public:
  explicit SelectableText(QWidget* parent = nullptr);

  void setTextColor(const QColor& color);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  mutable int _cachedWidth = -1;
  mutable int _cachedHeight = 0;
};

}  // namespace zorvathan
