/*
 * Shows two statistic panels on the main menu, games played and win rate, and keeps them current.
 * MainMenuStatsRow builds both cards with zero values and reads the stored statistics once on
 * construction. It reads them again each time the model emits mainMenuStatsChanged. Each read is
 * numbered, so only the newest answer reaches the cards. Each MainMenuStatCard lays out badge,
 * gap, label and value in one row, fixes the value's width to its text, and hides the badge and
 * its gap when the card is too narrow.
 */
#include "ui/screens/main_menu/main_menu_stats.h"

#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

#include "core/game/app_model.h"
#include "core/platform/recorded_task.h"
#include "l10n/app_localizations.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/kit/widget_shadow.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

int mainMenuWinRate(const MainMenuStats& stats) {
  // With no games played the rate is 0, which also keeps the division below from dividing by zero.
  if (stats.gamesPlayed <= 0) return 0;
  // lround rounds halves away from zero: 1 win in 8 games is 12.5 and shows as 13, and 2 wins in 3
  // is 66.67 and shows as 67.
  return int(std::lround(100.0 * stats.gamesWon / stats.gamesPlayed));
}

MainMenuStatCard::MainMenuStatCard(const QString& value, const QString& label,
                                   StyledIconBadge* badge, QWidget* parent)
    : QWidget(parent),
      _badge(badge),
      _badgeGap(new QWidget(this)),
      _label(new TextBlock(label, this)),
      _value(new TextBlock(value, this)) {
  // Fonts and colours come from the UI context found through the parent, or through the card
  // itself when it has none.
  const UiContext& ui = *UiContext::of(parent ? parent : this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 11, 12, 11);
  row->setSpacing(0);
  // Reparenting makes the card the badge's owner, as the constructor's contract states.
  _badge->setParent(this);
  row->addWidget(_badge, 0, Qt::AlignVCenter);
  _badgeGap->setFixedWidth(9);
  row->addWidget(_badgeGap);
  QFont labelFont = ui.font(11, QFont::Bold);
  labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.25);
  _label->setTextFont(labelFont);
  _label->setColor(captionColor(ui.theme()));
  _label->setMaxLines(1);
  row->addWidget(_label, 1, Qt::AlignVCenter);
  _value->setTextFont(ui.font(21, QFont::Bold));
  _value->setColor(primaryTextColor(ui.theme()));
  _value->setMaxLines(1);
  _value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
  _value->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  row->addWidget(_value, 0, Qt::AlignVCenter);
  auto* shadows = new WidgetShadow(this);
  shadows->setRadius(kPanelRadius);
  shadows->setShadows(panelShadows());
  // Running setValue on the initial text gives the value its fixed width from the start, not only
  // after the first update.
  setValue(value);
}

void MainMenuStatCard::setValue(const QString& value) {
  _value->setText(value);
  // The value is pinned to its natural width, rounded up plus one pixel (21.3 becomes 23), so the
  // stretching label takes all remaining width and is the one cut to a line.
  _value->setFixedWidth(int(std::ceil(_value->naturalWidth())) + 1);
}

QString MainMenuStatCard::value() const {
  return _value->text();
}

bool MainMenuStatCard::showsBadge() const {
  return !_badge->isHidden();
}

void MainMenuStatCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintPanelDecoration(painter, QRectF(rect()), appThemeOf(this), adaptivePanelBorderWidth(this));
}

void MainMenuStatCard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // 24 is the two 12-pixel side margins: a 170-pixel card leaves 146 inside, below 150, so badge
  // and gap are hidden.
  const bool room = width() - 24 >= kBadgeMinInnerWidth;
  _badge->setVisible(room);
  _badgeGap->setVisible(room);
  _value->setFixedWidth(int(std::ceil(_value->naturalWidth())) + 1);
}

MainMenuStatsRow::MainMenuStatsRow(AppModel& model, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("mainMenuStatsRow"));
  const AppLocalizations& text = UiContext::of(parent ? parent : this)->localizations();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  // Until the first load delivers, nothing has been played.
  _games = new MainMenuStatCard(QStringLiteral("0"), text.mainMenuGames(),
                                AppIcons::styledGames(30), this);
  _games->setObjectName(QStringLiteral("mainMenuGamesCard"));
  _winRate = new MainMenuStatCard(QStringLiteral("0%"), text.mainMenuWinRate(),
                                  AppIcons::styledWinRate(), this);
  _winRate->setObjectName(QStringLiteral("mainMenuWinRateCard"));
  row->addWidget(_games, 1);
  row->addWidget(_winRate, 1);
  // Each change signal from the model starts a fresh read; the call below fills the cards the
  // first time.
  connect(&model, &AppModel::mainMenuStatsChanged, this, &MainMenuStatsRow::_reload);
  _reload();
}

void MainMenuStatsRow::_reload() {
  runRecorded([&] { return _load(); });
}

QCoro::Task<> MainMenuStatsRow::_load() {
  // The guard lets the coroutine see whether the row was destroyed while the read was pending.
  QPointer<MainMenuStatsRow> self(this);
  // Each load takes a new number, so a slower earlier read that answers after a newer one is
  // discarded.
  const int generation = ++_generation;
  QCoro::Task<MainMenuStats> reading = MainMenuStatsStorage::loadStats();
  const MainMenuStats stats = co_await std::move(reading);
  // The values shown stay until the newest load answers.
  if (!self || generation != self->_generation) co_return;
  self->_show(stats);
}

void MainMenuStatsRow::_show(const MainMenuStats& stats) {
  _games->setValue(QString::number(stats.gamesPlayed));
  // For example, 3 wins in 4 games shows "75%".
  _winRate->setValue(QString::number(mainMenuWinRate(stats)) + QLatin1Char('%'));
}

}  // namespace zorvathan
