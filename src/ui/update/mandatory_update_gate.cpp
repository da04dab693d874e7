/*
 * Lays the child out to fill the gate and, whenever the update service reports a mandatory update,
 * lays a Blocker over it with a title, a body, an optional failure line and an install button. The
 * service is asked once after a frame and again each time the application becomes active.
 * `install` marks the gate as installing, awaits the store's download and install, and on success
 * rechecks; any other result marks a failure and keeps the gate closed. Each state change rebuilds
 * the blocker from the three flags `_updateRequired`, `_installing` and `_installFailed`.
 * `resizeEvent` keeps the blocker the same size as the gate.
 */
#include "ui/update/mandatory_update_gate.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/platform/recorded_task.h"
#include "l10n/app_localizations.h"
#include "ui/kit/text_block.h"
#include "ui/shell/after_frame.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// The platform's store; on Linux it never asks for an update.
class StoreService : public MandatoryUpdateGate::Service {
 public:
  // Forwards both calls to WindowsStoreUpdateService unchanged.
  QCoro::Task<bool> isMandatoryUpdateAvailable() override {
    return _store.isMandatoryUpdateAvailable();
  }
  QCoro::Task<WindowsStoreUpdateInstallResult> requestDownloadAndInstall() override {
    return _store.requestDownloadAndInstall();
  }

 private:
  WindowsStoreUpdateService _store;
};

// The dim fill over the whole window; it takes every input so nothing below can be used.
class Blocker : public QWidget {
 public:
  explicit Blocker(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mandatoryUpdateBlocker"));
    // Mouse events that reach the blocker stop here instead of propagating to the gate.
    setAttribute(Qt::WA_NoMousePropagation);
    // Lets `setFocus` in `_rebuildBlocker` take keyboard focus away from the child below.
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(0xF20D1B2A));
  }
};

// The panel's border and fill form a rounded rectangle of radius 8. The 0.5 inset puts the 1 px
// antialiased pen on pixel centres inside the widget.
class BlockerPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(0xFF2D526D), 1));
    painter.setBrush(QColor::fromRgba(0xFF152A3E));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
};

}  // namespace

MandatoryUpdateGate::MandatoryUpdateGate(QWidget* child, std::unique_ptr<Service> updateService,
                                         QWidget* parent)
    : QWidget(parent),
      _child(child),
      _service(updateService ? std::move(updateService) : std::make_unique<StoreService>()) {
  setObjectName(QStringLiteral("mandatoryUpdateGate"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // With zero margins the child covers the gate exactly, which is the rectangle the blocker later
  // copies.
  layout->addWidget(_child);
  QPointer<MandatoryUpdateGate> self(this);
  runAfterFrame(this, [self] {
    if (self) {
      runRecorded([&] { return self->check(); });
    }
  });
  // The connection uses `this` as its context, so it ends with the gate. An update published while
  // the application was in the background blocks it on return.
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) {
              runRecorded([&] { return check(); });
            }
          });
}

MandatoryUpdateGate::~MandatoryUpdateGate() = default;

// Every finished check clears `_installFailed`, so a failure line disappears after the next check.
// A result of false removes the blocker entirely.
QCoro::Task<> MandatoryUpdateGate::check() {
  QPointer<MandatoryUpdateGate> self(this);
  QCoro::Task<bool> asking = _service->isMandatoryUpdateAvailable();
  const bool required = co_await std::move(asking);
  if (!self) co_return;
  self->_installFailed = false;
  self->_updateRequired = required;
  self->_rebuildBlocker();
}

QCoro::Task<> MandatoryUpdateGate::install() {
  // The button is disabled while installing, but `install` is public, so a second concurrent call
  // is turned away here.
  if (_installing) co_return;
  QPointer<MandatoryUpdateGate> self(this);
  _installing = true;
  _installFailed = false;
  // Rebuilt before the first await so the disabled "…" button appears immediately.
  _rebuildBlocker();
  QCoro::Task<WindowsStoreUpdateInstallResult> installing = _service->requestDownloadAndInstall();
  const WindowsStoreUpdateInstallResult result = co_await std::move(installing);
  if (!self) co_return;
  // On success the store is asked again rather than assumed done. `_installing` is cleared only
  // after that check, so the button stays disabled throughout.
  if (result == WindowsStoreUpdateInstallResult::completed) {
    QCoro::Task<> checking = self->check();
    co_await std::move(checking);
    if (!self) co_return;
    self->_installing = false;
    self->_rebuildBlocker();
    co_return;
  }
  // Any result other than completed shows the failure line and keeps the gate required, even if an
  // earlier check had said otherwise.
  self->_installing = false;
  self->_installFailed = true;
  self->_updateRequired = true;
  self->_rebuildBlocker();
}

void MandatoryUpdateGate::_rebuildBlocker() {
  if (_blocker) {
    _blocker->hide();
    // The rebuild can run inside the clicked handler of this blocker's own button, because
    // `install` rebuilds before its first await. `deleteLater` avoids destroying the sender while
    // its signal is still being delivered.
    _blocker->deleteLater();
    _blocker = nullptr;
  }
  if (!_updateRequired) return;
  const UiContext& ui = *UiContext::of(this);
  const AppLocalizations& text = ui.localizations();
  _blocker = new Blocker(this);
  auto* outer = new QVBoxLayout(_blocker);
  outer->setContentsMargins(24, 24, 24, 24);
  outer->addStretch(1);
  // Created without a parent; adding `row` to `outer` below reparents it into the blocker.
  auto* panel = new BlockerPanel;
  panel->setMaximumWidth(420);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);

  auto* title = new TextBlock(text.mandatoryUpdateTitle());
  title->setTextFont(ui.font(24, QFont::Bold));
  title->setColor(QColor::fromRgba(0xFFF8FAFC));
  column->addWidget(title);
  column->addSpacing(12);
  auto* body = new TextBlock(text.mandatoryUpdateBody());
  body->setTextFont(ui.font(15));
  body->setColor(QColor::fromRgba(0xFFD8E2EA));
  column->addWidget(body);
  if (_installFailed) {
    column->addSpacing(14);
    auto* failed = new TextBlock(text.mandatoryUpdateFailed());
    failed->setObjectName(QStringLiteral("mandatoryUpdateFailed"));
    failed->setTextFont(ui.font(13));
    failed->setColor(QColor::fromRgba(0xFFFFC9C9));
    column->addWidget(failed);
  }
  column->addSpacing(22);
  // While installing, the button shows "…" and is disabled, so it cannot start a second install.
  auto* button = new QPushButton(_installing ? QStringLiteral("…") : text.mandatoryUpdateButton());
  button->setObjectName(QStringLiteral("mandatoryUpdateButton"));
  button->setEnabled(!_installing);
  button->setMinimumHeight(40);
  connect(button, &QPushButton::clicked, this, [this] { runRecorded([&] { return install(); }); });
  column->addWidget(button);

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  // The stretches of 1, 100 and 1 give the panel nearly all the width up to its 420 maximum, and
  // the equal side stretches centre it. The stretches above and below centre it vertically.
  row->addWidget(panel, 100);
  row->addStretch(1);
  outer->addLayout(row);
  outer->addStretch(1);
  // The blocker sits outside any layout, so its geometry is set by hand here and in `resizeEvent`.
  _blocker->setGeometry(rect());
  _blocker->show();
  _blocker->raise();
  // Raised above the child and given focus, so the blocker receives the clicks and key presses.
  _blocker->setFocus();
}

void MandatoryUpdateGate::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (_blocker) _blocker->setGeometry(rect());
}

}  // namespace zorvathan
