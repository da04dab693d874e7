#pragma once

#include <QWidget>
#include <functional>

class QLayout;
class QScrollArea;
class QVBoxLayout;

namespace zorvathan {

class BackgroundGlows;

// The frame of the library screens: the backdrop behind everything and, above it, a content
// column at most 1400 wide and centred, inset 24 from the sides on the wide layout (16
// otherwise) and 12 from the top. A tap that no child takes reaches `onBackgroundTap`.
class LibraryScreenFrame : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxContentWidth = 1400;

  explicit LibraryScreenFrame(int bottomInset, QWidget* parent = nullptr);

  BackgroundGlows* backdrop() const { return _backdrop; }
  // The column the screen fills.
  QVBoxLayout* column() const { return _column; }
  void setOnBackgroundTap(std::function<void()> onTap) { _onBackgroundTap = std::move(onTap); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  BackgroundGlows* _backdrop;
  QWidget* _content;
  QVBoxLayout* _column;
  std::function<void()> _onBackgroundTap;
  int _bottomInset;
  bool _armed = false;
};

// Removes every item of the layout, nested layouts included, and deletes their widgets later.
void clearLayout(QLayout* layout);

// An activity spinner: an arc of the given radius turning in the theme's icon colour.
class LibrarySpinner : public QWidget {
  Q_OBJECT

 public:
  explicit LibrarySpinner(double radius, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double _radius;
  int _angle = 0;
};

// A scroll area around `page` that shows the backdrop through (no frame, no fill) and never
// scrolls sideways.
QScrollArea* makeClearScrollArea(QWidget* page, QWidget* parent = nullptr);

}  // namespace zorvathan
