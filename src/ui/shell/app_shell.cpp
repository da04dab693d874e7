/*
 * Builds the root widget that owns the UI context and the navigator, creates the dialog and
 * overlay layers in a fixed stacking order, and holds weak pointers to the app model and the
 * online match objects. Screens find these by walking up from any widget with AppShell::of.
 * Setting the controller also sets the match source, and each resize makes the navigator fill the
 * shell.
 */
#include "ui/shell/app_shell.h"

#include "core/game/app_model.h"
#include "core/online/online_pvp_controller.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/navigator.h"
#include "ui/shell/overlay_layer.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

AppShell::AppShell(QWidget* parent)
    : QWidget(parent), _context(new UiContext(this)), _navigator(new Navigator(this)) {
  // This is set before the layers are made, so that DialogLayer::of(this) and
  // OverlayLayer::of(this) take the shell itself as host rather than its window.
  setProperty("zorvathanLayerHost", true);
  _context->bind(this);
  // Made now so that the stacking order is fixed: pages, dialogs, overlay.
  DialogLayer::of(this);
  OverlayLayer::of(this);
}

AppShell* AppShell::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* shell = qobject_cast<AppShell*>(const_cast<QWidget*>(w))) return shell;
  }
  return nullptr;
}

DialogLayer* AppShell::dialogLayer() const {
  return DialogLayer::of(const_cast<AppShell*>(this));
}

OverlayLayer* AppShell::overlayLayer() const {
  return OverlayLayer::of(const_cast<AppShell*>(this));
}

AppModel* AppShell::appModel() const {
  return _appModel.data();
}

void AppShell::setAppModel(AppModel* appModel) {
  _appModel = appModel;
}

OnlinePvpController* AppShell::onlinePvpController() const {
  return _onlinePvpController.data();
}

void AppShell::setOnlinePvpController(OnlinePvpController* controller) {
  _onlinePvpController = controller;
  // A later setOnlineMatchSource replaces only the source and leaves the controller in place.
  _onlineMatchSource = controller;
}

OnlineMatchSource* AppShell::onlineMatchSource() const {
  return _onlineMatchSource.data();
}

void AppShell::setOnlineMatchSource(OnlineMatchSource* source) {
  _onlineMatchSource = source;
}

AppModel* appModelOf(const QWidget* widget) {
  const AppShell* shell = AppShell::of(widget);
  return shell ? shell->appModel() : nullptr;
}

void AppShell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _navigator->setGeometry(rect());
}

}  // namespace zorvathan
