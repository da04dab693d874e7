#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "ui/shell/dialog_layer.h"

class QVBoxLayout;

namespace zorvathan {

class RoundedButton;
class TextBlock;

// The column of the game screen's dialogs inside the kit's dialog shell: a 22 px title, a 14 px
// message and full-width dialog buttons, 15 apart. Texts and buttons take the current theme's
// colours and follow a theme change while the dialog is open.
class GameDialogContent : public QWidget {
  Q_OBJECT

 public:
  explicit GameDialogContent(QWidget* parent = nullptr);

  TextBlock* addTitle(const QString& key, const QString& text);
  TextBlock* addMessage(const QString& key, const QString& text);
  // In the theme's primary text colour unless `accent` is given (kDestructiveColor for red).
  RoundedButton* addButton(const QString& key, const QString& label,
                           std::function<void()> onPressed,
                           std::optional<QColor> accent = std::nullopt);
  void addWidget(QWidget* widget);
  QVBoxLayout* column() const { return _column; }

  // As wide as a dialog may be, so that labels keep to one line; narrower windows shrink it.
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;

 private:
  void applyTheme();

  QVBoxLayout* _column;
};

// Opens `content` in the dialog shell without the panel border, above every page; completes with
// the value it is closed with, or empty when dismissed. `focus` takes the keyboard when given.
QCoro::Task<std::optional<QVariant>> showGameDialog(
    QWidget* context, std::unique_ptr<GameDialogContent> content, bool barrierDismissible,
    QWidget* focus = nullptr, DialogTransition transition = DialogTransition::fadeAndScale);

}  // namespace zorvathan
