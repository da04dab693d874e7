#pragma once

#include <QPointer>
#include <QWidget>

namespace zorvathan {

class AppModel;
class OnlineMatchSource;
class OnlinePvpController;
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

  // The application's state hub that every screen below reads; none in kit previews and tests
  // that build a shell without one.
  AppModel* appModel() const;
  void setAppModel(AppModel* appModel);
  // The online match controller the root view owns; none in tests that build a shell without
  // one. Setting it makes it the match source too.
  OnlinePvpController* onlinePvpController() const;
  void setOnlinePvpController(OnlinePvpController* controller);
  // What the game screen follows of an online match: the controller, or a test's stand-in.
  OnlineMatchSource* onlineMatchSource() const;
  void setOnlineMatchSource(OnlineMatchSource* source);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  UiContext* _context;
  Navigator* _navigator;
  QPointer<AppModel> _appModel;
  QPointer<OnlinePvpController> _onlinePvpController;
  QPointer<OnlineMatchSource> _onlineMatchSource;
};

// The AppModel of the shell the widget lives in; none outside a shell or before it is set.
AppModel* appModelOf(const QWidget* widget);

}  // namespace zorvathan
