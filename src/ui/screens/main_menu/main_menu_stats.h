#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "core/platform/main_menu_stats_storage.h"

class QHBoxLayout;

namespace zorvathan {

class AppModel;
class StyledIconBadge;
class TextBlock;

// Win rate in whole percent, halves away from zero; 0 before the first game.
int mainMenuWinRate(const MainMenuStats& stats);

// One statistic on a panel: badge (only when there is room), label, value.
class MainMenuStatCard : public QWidget {
  Q_OBJECT

 public:
  // Takes ownership of `badge`.
  MainMenuStatCard(const QString& value, const QString& label, StyledIconBadge* badge,
                   QWidget* parent = nullptr);

  void setValue(const QString& value);
  QString value() const;
  bool showsBadge() const;
  // Narrower than this inside, the badge is left out.
  static constexpr int kBadgeMinInnerWidth = 150;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  StyledIconBadge* _badge;
  QWidget* _badgeGap;
  TextBlock* _label;
  TextBlock* _value;
};

// The games played and the win rate, read afresh whenever a game has been counted.
class MainMenuStatsRow : public QWidget {
  Q_OBJECT

 public:
  explicit MainMenuStatsRow(AppModel& model, QWidget* parent = nullptr);

  MainMenuStatCard* gamesCard() const { return _games; }
  MainMenuStatCard* winRateCard() const { return _winRate; }

 private:
  void _reload();
  QCoro::Task<> _load();
  void _show(const MainMenuStats& stats);

  int _generation = 0;
  MainMenuStatCard* _games;
  MainMenuStatCard* _winRate;
};

}  // namespace zorvathan
