/*
 * Shows short, word-wrapped message pills on an overlay layer and deletes each one after a timed
 * duration. The show functions first check that the overlay (and any source widget) has a size,
 * then pick a position and width. insertToast creates the StatusToast, inserts it and schedules
 * its removal. The toast takes its height from the wrapped text and paints a centred pill that is
 * narrower when the text is short.
 */
#include "ui/kit/status_overlay.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>
#include <cmath>

#include "ui/kit/notification_banner.h"
#include "ui/kit/style_helpers.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/overlay_layer.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

constexpr double kPadX = 20.0;
constexpr double kPadY = 10.0;

constexpr int kFailureNoticeFactor = 3;

void insertToast(OverlayLayer* overlay, int left, int top, int width, const QString& message,
                 int durationMs) {
  auto* toast = new StatusToast(message, width, overlay);
  toast->move(left, top);
  overlay->insert(toast);
  // The toast is the timer's context object, so if it is destroyed first the lambda never runs.
  QTimer::singleShot(durationMs, toast, [toast] {
    toast->hide();
    toast->deleteLater();
  });
}

}  // namespace

StatusToast::StatusToast(const QString& message, int width, QWidget* parent)
    : QWidget(parent), _message(message) {
  setObjectName(QStringLiteral("status-overlay"));
  const QFontMetricsF metrics(UiContext::of(parent)->font(14));
  // The height is the wrapped text's height plus 10 above and below, and the max keeps the wrap
  // width at least 1 for widths under 40. A width of 300 wraps at 260, and text 19 high gives a
  // height of 39.
  const QRectF text = metrics.boundingRect(QRectF(0, 0, std::max(1.0, width - 2 * kPadX), 1e6),
                                           Qt::AlignCenter | Qt::TextWordWrap, message);
  resize(width, int(std::ceil(text.height() + 2 * kPadY)));
}

QRectF StatusToast::pillRect() const {
  const QFontMetricsF metrics(UiContext::of(this)->font(14));
  const QRectF text = metrics.boundingRect(QRectF(0, 0, std::max(1.0, width() - 2 * kPadX), 1e6),
                                           Qt::AlignCenter | Qt::TextWordWrap, _message);
  // Short text gives a pill narrower than the widget and centred in it: width 300 with text 100
  // wide gives a 140-wide pill at x = 80.
  const double pillWidth = std::min<double>(width(), text.width() + 2 * kPadX);
  return QRectF((width() - pillWidth) / 2.0, 0, pillWidth, height());
}

void StatusToast::paintEvent(QPaintEvent*) {
  const UiContext* context = UiContext::of(this);
  const NotificationBannerColors colours = NotificationBannerColors::of(context->theme());
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF pill = pillRect();
  painter.setPen(Qt::NoPen);
  painter.setBrush(bannerGradient(pill, colours.translucentBackground));
  painter.drawRoundedRect(pill, 6, 6);
  painter.setPen(colours.body);
  painter.setFont(context->font(14));
  painter.drawText(pill.adjusted(kPadX, kPadY, -kPadX, -kPadY), Qt::AlignCenter | Qt::TextWordWrap,
                   _message);
}

void showStatusOverlay(QWidget* context, const QString& message) {
  if (!context || !context->isVisible() || context->size().isEmpty()) return;
  OverlayLayer* overlay = OverlayLayer::of(context);
  if (!overlay || overlay->size().isEmpty()) return;
  // Gets the context's origin in the overlay's coordinates by mapping to the overlay's parent and
  // then subtracting the overlay's own offset.
  const QPoint p = context->mapTo(overlay->parentWidget(), QPoint(0, 0)) - overlay->pos();
  if (isPhoneViewport(context)) {
    insertToast(overlay, 0, p.y(), overlay->width(), message, overlay->noticeDurationMs());
  } else {
    // A component at y = 50 gets its notice at 15, and one at y = 200 gets it at 140.
    insertToast(overlay, p.x(), std::max(15, p.y() - 60), context->width(), message,
                overlay->noticeDurationMs());
  }
}

void showAppStatusOverlay(OverlayLayer* overlay, const QString& message, int top) {
  if (!overlay || overlay->size().isEmpty()) return;
  // A desktop window reports no top padding.
  insertToast(overlay, 0, top, overlay->width(), message, overlay->noticeDurationMs());
}

void showAppFailureNotice(OverlayLayer* overlay, const QString& message, int top) {
  if (!overlay || overlay->size().isEmpty()) return;
  insertToast(overlay, 0, top, overlay->width(), message,
              kFailureNoticeFactor * overlay->noticeDurationMs());
}

}  // namespace zorvathan
