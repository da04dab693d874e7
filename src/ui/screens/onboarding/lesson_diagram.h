#pragma once

#include <QWidget>

class QPainter;
class QVBoxLayout;

namespace zorvathan {

// A lesson of the tutorial whose content is built whole, and built anew when the theme, the
// language or the piece set changes, when the lesson moves on and, for a lesson with a wide
// arrangement, when its width crosses the wide arrangement's limit.
class LessonDiagram : public QWidget {
  Q_OBJECT

 public:
  // Wider than this, a lesson with a wide arrangement sets its board beside its text.
  static constexpr int kWideWidth = 500;
  enum class Arrangement { single, wideOrNarrow };

 protected:
  LessonDiagram(const QString& name, Arrangement arrangement, QWidget* parent);

  // Replaces the content: a derived class calls it at the end of its constructor and whenever
  // what it shows changes.
  void rebuild();
  // Whether the content was built in the wide arrangement.
  bool builtWide() const { return _builtWide; }

  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Fills the fresh content through its column, which has no margins.
  virtual void buildContent(QVBoxLayout* column) = 0;
  // Puts the filled content in place: by default it fills the lesson.
  virtual void placeContent(QWidget* content);

  Arrangement _arrangement;
  QWidget* _content = nullptr;
  bool _builtWide = false;
};

// A square lesson board in its frame, as wide as it is given up to `maxSide`; the lesson paints
// its squares and pieces inside the frame.
class FramedLessonBoard : public QWidget {
 public:
  explicit FramedLessonBoard(const QString& name, double cornerRadius = 0,
                             int maxSide = QWIDGETSIZE_MAX);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override { return {300, 300}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // `board` is the playing area inside the frame.
  virtual void paintBoard(QPainter& painter, const QRectF& board) = 0;

  double _cornerRadius;
  int _maxSide;
};

}  // namespace zorvathan
