/*
 * Wraps a child widget in a column whose top row is an update bar, hidden until the service
 * reports a newer version. After the first paint the banner asks `_service` for that version and
 * keeps it only if it differs from the version the preferences record as dismissed. `_refresh`
 * reapplies the localized texts and fonts, then shows or hides the bar from `_availableVersion`.
 * It runs on construction, after a check, after a dismiss and on every UiContext change event.
 * Dismissing stores the version through the model and hides the bar at once.
 */
#include "ui/update/linux_update_banner.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/game/app_model.h"
#include "core/platform/linux_update_service.h"
#include "core/platform/recorded_task.h"
#include "l10n/app_localizations.h"
#include "ui/kit/text_block.h"
#include "ui/shell/after_frame.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// Fills its whole rectangle with one fixed colour, so the bar has a solid background behind the
// text and buttons.
class BannerBar : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(0xFF152A3E));
  }
};

// The plain cross of the close button.
class CloseCross : public QAbstractButton {
 public:
  // The cross is drawn inside this fixed 16×16 box, inset by 3.5 on each side, so each stroke
  // spans 9 px (from 3.5 to 12.5).
  explicit CloseCross(QWidget* parent = nullptr) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(16, 16);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(0xFFD8E2EA), 1.6, Qt::SolidLine, Qt::RoundCap));
    const QRectF box = QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5);
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomLeft());
  }
};

}  // namespace

// A null `service` is replaced by a default-constructed LinuxUpdateService, so `_service` is never
// null in the other methods.
LinuxUpdateBanner::LinuxUpdateBanner(QWidget* child, AppModel& model,
                                     std::unique_ptr<LinuxUpdateService> service, QWidget* parent)
    : QWidget(parent),
      _model(&model),
      _service(service ? std::move(service) : std::make_unique<LinuxUpdateService>()),
      _bar(new BannerBar(this)) {
  setObjectName(QStringLiteral("linuxUpdateBanner"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _bar->setObjectName(QStringLiteral("linuxUpdateBar"));
  auto* row = new QHBoxLayout(_bar);
  row->setContentsMargins(16, 8, 16, 8);
  row->setSpacing(0);
  _text = new TextBlock(QString(), _bar);
  _text->setObjectName(QStringLiteral("linuxUpdateText"));
  _text->setColor(QColor::fromRgba(0xFFF8FAFC));
  // The stretch factor of 1 lets the text take all spare width, which pushes the download button
  // and the cross to the right edge.
  row->addWidget(_text, 1);
  auto* download = new QPushButton(_bar);
  download->setObjectName(QStringLiteral("linuxUpdateDownloadButton"));
  download->setFlat(true);
  download->setCursor(Qt::PointingHandCursor);
  connect(download, &QPushButton::clicked, this, &LinuxUpdateBanner::_download);
  _downloadButton = download;
  row->addWidget(download);
  auto* close = new CloseCross(_bar);
  close->setObjectName(QStringLiteral("linuxUpdateDismiss"));
  connect(close, &QAbstractButton::clicked, this, &LinuxUpdateBanner::_dismiss);
  row->addWidget(close);
  column->addWidget(_bar);
  // The child gets all remaining height; the bar only takes its own size hint, and none at all
  // while hidden.
  column->addWidget(child, 1);
  // Hidden before the first `_refresh`, which also hides it while no version is known, so nothing
  // shows until a check succeeds.
  _bar->hide();
  _refresh();
  // The check reaches the network (and sets up TLS on this thread): not before the first screen.
  QPointer<LinuxUpdateBanner> self(this);
  // `self` is copied into the lambda, so a banner destroyed before the first paint is detected and
  // the check is skipped.
  runAfterFirstPaint(this, [self] {
    if (self) {
      runRecorded([&] { return self->check(); });
    }
  });
}

LinuxUpdateBanner::~LinuxUpdateBanner() {
  _service->close();
}

// The banner may be destroyed while the request is awaited, so after the `co_await` only `self` is
// used. It returns without a change when the banner or model is gone, when no version came back,
// or when the version equals the dismissed one. For example, with "2.4" dismissed, a reply of
// "2.4" keeps the bar hidden and "2.5" shows it.
QCoro::Task<> LinuxUpdateBanner::check() {
  QPointer<LinuxUpdateBanner> self(this);
  QCoro::Task<std::optional<QString>> asking = _service->checkForNewerVersion();
  const std::optional<QString> version = co_await std::move(asking);
  if (!self || !version || !self->_model) co_return;
  if (*version == self->_model->preferences().dismissedLinuxUpdateVersion()) co_return;
  self->_availableVersion = version;
  self->_refresh();
}

// Applies fonts and localized strings every time, not only once, so a language or font change from
// UiContext reaches the bar even while it is hidden.
void LinuxUpdateBanner::_refresh() {
  const UiContext& ui = *UiContext::of(this);
  const AppLocalizations& text = ui.localizations();
  _text->setTextFont(ui.font(13));
  // `_downloadButton` is stored as QWidget* but is always the QPushButton created in the
  // constructor.
  auto* download = static_cast<QPushButton*>(_downloadButton);
  download->setText(text.linuxUpdateDownloadButton());
  download->setFont(ui.font(13));
  download->setStyleSheet(
      QStringLiteral("QPushButton { color: #F8FAFC; border: none; padding: 0 10px;"
                     " background: transparent; text-decoration: underline; }"));
  // Found by the object name set in the constructor; both names must stay equal or this lookup
  // returns null.
  _bar->findChild<QAbstractButton*>(QStringLiteral("linuxUpdateDismiss"))
      ->setAccessibleName(text.linuxUpdateDismiss());
  // With no version the old text is left in place, since it is invisible anyway.
  if (!_availableVersion) {
    _bar->hide();
    return;
  }
  _text->setText(text.linuxUpdateAvailableBody(*_availableVersion));
  _bar->show();
}

void LinuxUpdateBanner::_download() {
  // Opens the service's download address in the system's default handler; a failure to open is not
  // reported.
  QDesktopServices::openUrl(QUrl(_service->downloadUrl()));
}

void LinuxUpdateBanner::_dismiss() {
  if (_availableVersion && _model) {
    // Stored without waiting; the bar goes at once.
    runRecorded([&] { return _model->setDismissedLinuxUpdateVersion(*_availableVersion); });
  }
  // Cleared even when nothing could be stored (no version or no model), so the close button always
  // hides the bar.
  _availableVersion.reset();
  _refresh();
}

bool LinuxUpdateBanner::event(QEvent* event) {
  // The UiContext change event carries language and font changes; the base handler still runs, so
  // the event is not consumed.
  if (event->type() == UiContext::changeEventType()) _refresh();
  return QWidget::event(event);
}

}  // namespace zorvathan
