#pragma once

#include <QWidget>

namespace zorvathan {

class Navigator;
class UiContext;
class DialogLayer;
class OverlayLayer;

// The application's root widget: the navigator with its pages, the dialog layer above it and
// the overlay layer on top, and the UiContext that every widget below reads. AppModel feeds the
// context; the window shows the shell.
class AppShell : public QWidget {
  Q_OBJECT

 public:
  explicit AppShell(QWidget* parent = nullptr);

  static AppShell* of(const QWidget* widget);

  Navigator* navigator() const { return _navigator; }
  UiContext* uiContext() const { return _context; }
  DialogLayer* dialogLayer() const;
  OverlayLayer* overlayLayer() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  UiContext* _context;
  Navigator* _navigator;
};

}  // namespace zorvathan
