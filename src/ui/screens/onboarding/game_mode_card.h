#pragma once

#include <QAbstractButton>
#include <QStringList>
#include <functional>

class QVariantAnimation;
class QGraphicsOpacityEffect;

namespace zorvathan {

class TextBlock;

// One card of the game mode selector: badge, title and subtitle, and when open a rule, the
// details and the tags. Opening and closing blend its look over 200 ms.
class GameModeCard : public QAbstractButton {
  Q_OBJECT

 public:
  GameModeCard(const QString& title, const QString& subtitle, const QString& details,
               const QStringList& tags, QWidget* badge, bool expanded,
               std::function<void()> onTap, QWidget* parent = nullptr);

  bool isExpanded() const { return _expanded; }
  void setExpanded(bool expanded);
  bool showsBadge() const;
  bool showsChevron() const;
  bool showsDetails() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The theme's colours and fonts and the tags' arrangement for the window the card is in.
  void _readContext();
  void _refreshLook();
  // Tags side by side in a flowing row, or one full-width tag a line in a phone-sized window.
  void _placeTags();

  bool _expanded;
  double _openness;  // 0 closed .. 1 open, animated
  QVariantAnimation* _blend;
  QWidget* _badge;
  TextBlock* _title;
  TextBlock* _subtitle;
  QWidget* _chevron;
  QWidget* _details;
  QWidget* _rule;
  TextBlock* _detailText;
  QStringList _tagLabels;
  QWidget* _tags = nullptr;
  QGraphicsOpacityEffect* _detailsOpacity;
};

}  // namespace zorvathan
