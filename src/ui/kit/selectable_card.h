#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>

#include "core/settings/app_themes.h"

class QVariantAnimation;

namespace zorvathan {

class StyledIconBadge;

// The tappable list card of the library screens: its content takes taps (selection is the
// caller's: first tap selects, a tap on the selected card opens it), action buttons sit on the
// right. Selected cards turn gold; the change fades over 200 ms.
class SelectableCard : public QWidget {
  Q_OBJECT

 public:
  // Takes ownership of `content` and `actions`. The tappable area carries `tapKey` as its name.
  SelectableCard(bool selected, std::function<void()> onTap, const QList<QWidget*>& actions,
                 QWidget* content, const QString& tapKey, QWidget* parent = nullptr);

  bool isSelected() const { return _selected; }
  void setSelected(bool selected);
  QWidget* tapArea() const { return _tapArea; }

  // The colour of a card text: the theme's highlight gold (at `alpha`) when selected, else
  // `color` unchanged.
  static QColor textColor(const AppTheme& theme, bool selected, const QColor& color,
                          double alpha = 1.0);
  // Fill and border at a selection amount t (0 plain, 1 selected).
  static QColor fillColor(const AppTheme& theme, double t);
  static QColor borderColor(const AppTheme& theme, double t);
  static double borderWidth(double t);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  bool _selected;
  double _amount;  // the shown selection, animated towards _selected
  QVariantAnimation* _fade;
  QWidget* _tapArea;
};

// A borderless button of at least 36 x 36 showing an icon badge.
class CardActionButton : public QAbstractButton {
  Q_OBJECT

 public:
  // Takes ownership of `badge`.
  CardActionButton(std::function<void()> onPressed, StyledIconBadge* badge,
                   QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  StyledIconBadge* _badge;
};

}  // namespace zorvathan
