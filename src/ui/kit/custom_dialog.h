#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <optional>

#include "ui/shell/dialog_layer.h"

namespace zorvathan {

// The panel of a dialog: the theme's paper with radius 16, one deep shadow and, when bordered, a
// faint light border. It takes its own presses so that only those outside it reach the barrier.
class DialogPanel : public QWidget {
  Q_OBJECT

 public:
  explicit DialogPanel(bool bordered, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  bool _bordered;
};

// The frame of the application's dialogs: a centred panel on the theme's paper, at most
// dialogMaxWidthFor wide, following its content's width, scrolling when taller than the window.
// The game screen's own dialogs draw the panel without its faint border.
class CustomDialogShell : public QWidget {
  Q_OBJECT

 public:
  explicit CustomDialogShell(std::unique_ptr<QWidget> child, QWidget* parent = nullptr,
                             bool bordered = true);
  QWidget* panel() const { return _panel; }

 private:
  QWidget* _panel;
};

// Opens `child` in the dialog shell above every page; completes with the value the dialog is
// closed with (DialogLayer::close from inside it), or empty when it is dismissed.
QCoro::Task<std::optional<QVariant>> showCustomGeneralDialog(QWidget* context,
                                                             std::unique_ptr<QWidget> child,
                                                             bool barrierDismissible = true);

// One choice of an alert; without a colour it takes the title's colour as its accent.
template <class T>
struct CustomAlertDialogAction {
  QString label;
  std::optional<T> value;
  std::optional<QColor> color;
};

struct AlertButton {
  QString label;
  std::optional<QVariant> value;
  std::optional<QColor> color;
};

// Title, message and one full-width button per choice, in list order.
std::unique_ptr<QWidget> buildCustomAlertContent(QWidget* context, const QString& title,
                                                 const QString& message,
                                                 const QList<AlertButton>& buttons);

// The common alert; completes with the pressed choice's value, or empty when dismissed.
template <class T>
QCoro::Task<std::optional<T>> showCustomAlertDialog(QWidget* context, QString title,
                                                    QString message,
                                                    QList<CustomAlertDialogAction<T>> actions,
                                                    bool barrierDismissible = true) {
  QList<AlertButton> buttons;
  for (const auto& action : actions) {
    buttons.append(AlertButton{
        action.label,
        action.value ? std::optional<QVariant>(QVariant::fromValue(*action.value)) : std::nullopt,
        action.color});
  }
  const std::optional<QVariant> value = co_await showCustomGeneralDialog(
      context, buildCustomAlertContent(context, title, message, buttons), barrierDismissible);
  if (!value || !value->canConvert<T>()) co_return std::nullopt;
  co_return value->value<T>();
}

}  // namespace zorvathan
