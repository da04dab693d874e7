/*
 * Builds the application's dialog frame. DialogPanel paints the theme paper clipped to a rounded
 * rectangle, an optional faint border, and a shadow whose colour it resets on every theme or
 * parent change. CustomDialogShell centres that panel in a scrolling column, leaving the rest of
 * its area unfilled. showCustomGeneralDialog hands the shell to the DialogLayer found from the
 * context and returns that layer's task. buildCustomAlertContent assembles a title, a message and
 * one button per choice, each press closing the dialog with that choice's value.
 */
#include "ui/kit/custom_dialog.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/kit/backgrounds.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/kit/widget_shadow.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

constexpr double kDialogRadius = 16.0;

}  // namespace

DialogPanel::DialogPanel(bool bordered, QWidget* parent) : QWidget(parent), _bordered(bordered) {
  // refresh finds this effect through WidgetShadow::of, so it has to exist before the first
  // refresh.
  auto* effect = new WidgetShadow(this);
  effect->setRadius(kDialogRadius);
  refresh();
}

bool DialogPanel::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType() || event->type() == QEvent::ParentChange) {
    refresh();
  }
  return QWidget::event(event);
}

void DialogPanel::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void DialogPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), kDialogRadius, kDialogRadius);
  // The clip keeps the texture's square corners out of the rounded panel; clipping is turned off
  // again so the border is not cut.
  painter.setClipPath(clip);
  BackgroundPattern::paint(painter, QRectF(rect()), appThemeOf(this));
  painter.setClipping(false);
  if (!_bordered) return;
  painter.setPen(QPen(QColor::fromRgba(0x17FFFFFF), 1.0));
  painter.setBrush(Qt::NoBrush);
  // The half-pixel inset puts the 1-pixel pen on pixel centres, and the radius shrinks by the same
  // amount to follow the clip's curve.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kDialogRadius - 0.5,
                          kDialogRadius - 0.5);
}

void DialogPanel::refresh() {
  WidgetShadow::of(this)->setShadows(
      {BoxShadow{deepShadowColor(appThemeOf(this)), QPointF(0, 5), 20, 2}});
}

CustomDialogShell::CustomDialogShell(std::unique_ptr<QWidget> child, QWidget* parent, bool bordered)
    : QWidget(parent), _panel(new DialogPanel(bordered)) {
  _panel->setObjectName(QStringLiteral("custom-dialog-panel"));
  // The limit is read once, from the parent given at construction.
  _panel->setMaximumWidth(int(dialogMaxWidthFor(parent)));
  auto* panelLayout = new QVBoxLayout(_panel);
  panelLayout->setContentsMargins(16, 30, 16, 30);
  // The layout reparents the child into the panel, which owns it from here on.
  panelLayout->addWidget(child.release());

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  // A resizable widget keeps the column as wide as the viewport; a vertical scroll bar appears
  // only when the content is taller than the window.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto* area = new QWidget;
  auto* column = new QVBoxLayout(area);
  // Room for the panel's shadow at the window's edges.
  column->setContentsMargins(16, 24, 16, 24);
  // Stretches above and below the row and on both sides of the panel keep it centred in the
  // window.
  column->addStretch(1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(_panel);
  row->addStretch(1);
  column->addLayout(row);
  column->addStretch(1);
  scroll->setWidget(area);
  // The barrier must show through around the panel; setWidget turns filling on.
  area->setAutoFillBackground(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);
}

QCoro::Task<std::optional<QVariant>> showCustomGeneralDialog(QWidget* context,
                                                             std::unique_ptr<QWidget> child,
                                                             bool barrierDismissible) {
  DialogLayer* layer = DialogLayer::of(context);
  // The shell is parented to the layer and then handed over to open.
  auto shell = std::make_unique<CustomDialogShell>(std::move(child), layer);
  return layer->open(std::move(shell), barrierDismissible);
}

std::unique_ptr<QWidget> buildCustomAlertContent(QWidget* context, const QString& title,
                                                 const QString& message,
                                                 const QList<AlertButton>& buttons) {
  // Read once: an open alert does not follow a theme change.
  const UiContext* ui = UiContext::of(context);
  const AppTheme& theme = ui->theme();
  auto content = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(content.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* titleText = new TextBlock(title);
  titleText->setObjectName(QStringLiteral("custom-alert-title"));
  titleText->setTextFont(ui->font(22));
  titleText->setColor(primaryTextColor(theme));
  titleText->setAlignment(Qt::AlignCenter);
  column->addWidget(titleText);
  column->addSpacing(15);

  auto* messageText = new TextBlock(message);
  messageText->setObjectName(QStringLiteral("custom-alert-message"));
  messageText->setTextFont(ui->font(14));
  messageText->setColor(secondaryTextColor(theme));
  messageText->setAlignment(Qt::AlignCenter);
  column->addWidget(messageText);
  column->addSpacing(15);

  for (int i = 0; i < buttons.size(); ++i) {
    const AlertButton& alertButton = buttons[i];
    RoundedButtonOptions options;
    options.height = 60;
    options.fontSize = 16;
    // Without its own colour, a button takes the title's colour.
    options.color = alertButton.color.value_or(primaryTextColor(theme));
    options.fixedHeight = true;
    auto* button = new RoundedButton(alertButton.label, {}, options);
    button->setObjectName(QStringLiteral("custom-alert-action-%1").arg(i));
    // The press closes the dialog through the button itself, with the choice's value, which may be
    // empty.
    button->setOnPressed(
        [button, value = alertButton.value] { DialogLayer::close(button, value); });
    column->addWidget(button);
    // Spacing goes only between buttons, never after the last one.
    if (i + 1 < buttons.size()) column->addSpacing(15);
  }
  return content;
}

}  // namespace zorvathan
