#pragma once

#include <QWidget>

namespace zorvathan {

// A full-width panel with the menu panels' decoration (panel fill, outline on dark themes,
// radius 12, two shadows) and an inner padding around its child.
class LibraryPanel : public QWidget {
  Q_OBJECT

 public:
  LibraryPanel(QWidget* child, int padding, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
};

}  // namespace zorvathan
