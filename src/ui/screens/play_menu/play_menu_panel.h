#pragma once

#include <QWidget>

namespace zorvathan {

// A full-width menu panel (fill, outline, radius 12 and the two panel shadows) around one child
// with the given inner padding.
class PlayMenuPanel : public QWidget {
  Q_OBJECT

 public:
  // Takes ownership of `child`.
  PlayMenuPanel(QWidget* child, int padding, QWidget* parent = nullptr);
  PlayMenuPanel(QWidget* child, QMargins padding, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
};

}  // namespace zorvathan
