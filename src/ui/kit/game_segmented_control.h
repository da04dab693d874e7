#pragma once

#include <QList>
#include <QMargins>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace zorvathan {

// One of a few labelled segments, picked with a sliding raised thumb. Callers put it in a well
// (GameWell). All segments are equally wide and as high as the tallest label (at least 28), and
// a segment's width never changes when it is selected.
class GameSegmentedControl : public QWidget {
  Q_OBJECT

 public:
  struct Segment {
    QVariant value;
    QString label;
  };

  GameSegmentedControl(QList<Segment> segments, QVariant selected,
                       std::function<void(const QVariant&)> onValueChanged, QMargins padding = {},
                       QWidget* parent = nullptr);

  // The caller owns the selection: a tap reports the value, the caller sets it.
  void setSelected(const QVariant& value);
  QVariant selected() const { return _selected; }
  // Position of the selection among the segments, -1 when it is none of them.
  int selectedIndex() const;
  int segmentAt(QPoint position) const;
  QRectF segmentRect(int index) const;
  // Where the segment's label is drawn, wrapped to its width, and in which face.
  QRectF labelRect(int index) const;
  QFont labelFont(bool selected) const;
  QRectF thumbRect() const;
  // Whether the separator before segment `index` (1..n-1) is shown.
  bool separatorVisible(int index) const;
  void setAnimated(bool animated) { _animated = animated; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  double labelHeight(double segmentWidth) const;
  double innerWidth() const;

  QList<Segment> _segments;
  QVariant _selected;
  std::function<void(const QVariant&)> _onValueChanged;
  QMargins _padding;
  bool _animated = true;
  double _thumbPosition = -1;  // fractional segment index of the thumb
  QVariantAnimation* _slide;
};

}  // namespace zorvathan
