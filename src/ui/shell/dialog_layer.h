#pragma once

#include <qcoro/qcorotask.h>
#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "ui/shell/navigator.h"

namespace zorvathan {

// How a dialog comes and goes: fading while it scales from 0.95 to 1, or fading alone.
enum class DialogTransition { fadeAndScale, fade };

// One open dialog: the barrier over the whole window and the dialog's content above it. The
// opening and closing transitions draw a snapshot of the content with opacity t and, unless it
// only fades, scaled by 0.95 + 0.05 t about the centre.
class DialogRoute : public QWidget {
  Q_OBJECT

 public:
  DialogRoute(std::unique_ptr<QWidget> content, bool barrierDismissible, int transitionMs,
              QWidget* parent, DialogTransition transition = DialogTransition::fadeAndScale);
  ~DialogRoute() override;

  QWidget* content() const { return _content; }
  std::shared_ptr<RouteResult> result() const { return _result; }
  bool isClosing() const { return _closing; }
  DialogTransition transition() const { return _transition; }
  // Starts the closing transition and completes the result at once; later calls do nothing.
  void close(std::optional<QVariant> value);
  void open();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void animate(double from, double to, std::function<void()> done);
  void focusContent();

  QPointer<QWidget> _content;
  std::shared_ptr<RouteResult> _result = std::make_shared<RouteResult>();
  bool _barrierDismissible;
  int _transitionMs;
  DialogTransition _transition;
  bool _closing = false;
  double _t = 0.0;
  QPixmap _snapshot;
};

// The layer of modal dialogs above every page of a window; several may be open at once, the
// last one on top. The window's overlay layer stays above it.
class DialogLayer : public QWidget {
  Q_OBJECT

 public:
  // The layer of the window (or application shell) that holds `context`, made on first use.
  static DialogLayer* of(QWidget* context);

  // Opens `content` as a dialog and completes with the value it is closed with, or empty when it
  // is dismissed (barrier tap or Escape, only when `barrierDismissible`) or its window goes.
  QCoro::Task<std::optional<QVariant>> open(
      std::unique_ptr<QWidget> content, bool barrierDismissible = true,
      DialogTransition transition = DialogTransition::fadeAndScale);
  template <class T>
  QCoro::Task<std::optional<T>> openFor(std::unique_ptr<QWidget> content,
                                        bool barrierDismissible = true) {
    const std::optional<QVariant> value = co_await open(std::move(content), barrierDismissible);
    if (!value || !value->canConvert<T>()) co_return std::nullopt;
    co_return value->value<T>();
  }

  // Closes the dialog that contains `widget` with `value`; false when it is in none.
  static bool close(const QWidget* widget, std::optional<QVariant> value = std::nullopt);

  // Dialogs not closing yet, bottom first.
  QList<DialogRoute*> routes() const;
  // Length of each transition; 0 opens and closes at once (tests).
  void setTransitionDuration(int milliseconds) { _transitionMs = milliseconds; }
  static constexpr int kDefaultTransitionMs = 250;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  explicit DialogLayer(QWidget* host);
  void refresh();

  int _transitionMs = kDefaultTransitionMs;
};

// The widget that hosts a window's layers: the nearest application shell, else the window.
QWidget* layerHostFor(QWidget* context);

}  // namespace zorvathan
