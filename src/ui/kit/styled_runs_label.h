#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

namespace zorvathan {

// One piece of a line of mixed styles: a move and its bold coloured review mark.
struct TextRun {
  QString text;
  QFont font;
  QColor color;

  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// The box drawn behind a highlighted run of text.
struct RunsBox {
  QColor fill;
  QColor border;
  double radius = 0.0;
  double horizontalInset = 0.0;

  friend bool operator==(const RunsBox&, const RunsBox&) = default;
};

// The runs' texts joined.
QString styledRunsText(const QList<TextRun>& runs);
// The size of a line of runs on its optional box.
QSize styledRunsSize(const QList<TextRun>& runs, const std::optional<RunsBox>& box);
// Paints a line of runs centred in `rect`, on the box when there is one, at an opacity; left to
// right whatever the painter's direction. Lists that paint many lines in one widget use it.
void paintStyledRuns(QPainter& painter, const QRectF& rect, const QList<TextRun>& runs,
                     const std::optional<RunsBox>& box, double opacity);

// One line of text runs, never wrapped, always written left to right (notation and counts read
// the same in every language), centred, optionally on a box and faded. A tap calls onTap when
// set; without it, presses go to the parent.
class StyledRunsLabel : public QWidget {
  Q_OBJECT

 public:
  explicit StyledRunsLabel(QWidget* parent = nullptr);

  void setRuns(const QList<TextRun>& runs);
  const QList<TextRun>& runs() const { return _runs; }
  // The runs' texts joined.
  QString text() const;
  void setBox(std::optional<RunsBox> box);
  const std::optional<RunsBox>& box() const { return _box; }
  void setOpacity(double opacity);
  double opacity() const { return _opacity; }
  void setOnTap(std::function<void()> onTap);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QList<TextRun> _runs;
  std::optional<RunsBox> _box;
  double _opacity = 1.0;
  std::function<void()> _onTap;
  bool _pressed = false;
};

}  // namespace zorvathan
