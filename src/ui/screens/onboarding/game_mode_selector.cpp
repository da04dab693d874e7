/*
 * Keeps at most one of four mode cards open. _expandedIndex is the single source of truth: toggle
 * updates it and pushes the result to every card. buildContent runs again on each rebuild and
 * recreates the cards, opening them according to that index. Each card's tap calls toggle with its
 * own index.
 */
#include "ui/screens/onboarding/game_mode_selector.h"

#include <QEvent>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/screens/onboarding/game_mode_card.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

GameModeSelector::GameModeSelector(QWidget* parent)
    : LessonDiagram(QStringLiteral("game-mode-selector"), Arrangement::single, parent) {
  rebuild();
}

void GameModeSelector::toggle(int index) {
  // Out-of-range indices are ignored. Toggling the open card closes all cards; toggling another,
  // such as 2 while 1 is open, closes card 1 and opens card 2.
  if (index < 0 || index >= int(_cards.size())) return;
  _expandedIndex = _expandedIndex == index ? std::nullopt : std::optional<int>(index);
  for (int i = 0; i < int(_cards.size()); ++i) _cards[std::size_t(i)]->setExpanded(_expandedIndex == i);
}

void GameModeSelector::buildContent(QVBoxLayout* column) {
  const UiContext& ui = *UiContext::of(this);
  const AppLocalizations& t = ui.localizations();
  // The previous cards belong to the replaced content, so only the fresh ones are kept.
  _cards.clear();
  column->setSpacing(10);
  auto* heading = new TextBlock(t.onboardingModesSectionTitle().toUpper());
  heading->setTextFont(ui.font(12, QFont::Bold));
  heading->setColor(withAlpha(secondaryTextColor(ui.theme()), 0.6));
  column->addWidget(heading);

  struct Mode {
    QString title;
    QString subtitle;
    QString details;
    QStringList tags;
    QWidget* badge;
  };
  // The order here fixes each card's index and the suffix of its object name.
  const Mode modes[] = {
      {t.start(), t.onboardingModeClassicSubtitle(), t.onboardingModeClassicDetails(),
       {t.onboardingModeClassicTag1(), t.onboardingModeClassicTag2(), t.onboardingModeClassicTag3()},
       AppIcons::styledClassic(22, 40)},
      {t.customSetup(), t.onboardingModeExpandedSubtitle(), t.onboardingModeExpandedDetails(),
       {t.onboardingModeExpandedTag1(), t.onboardingModeExpandedTag2(),
        t.onboardingModeExpandedTag3(), t.onboardingModeExpandedTag4()},
       AppIcons::styledZorvathan(26, 40)},
      {t.localNetwork(), t.onboardingModeNetworkSubtitle(), t.onboardingModeNetworkDetails(),
       {t.onboardingModeNetworkTag1(), t.onboardingModeNetworkTag2(), t.onboardingModeNetworkTag3()},
       AppIcons::styledNetwork(22, 40)},
      {t.onlinePlay(), t.onboardingModeOnlineSubtitle(), t.onboardingModeOnlineDetails(),
       {t.onboardingModeOnlineTag1(), t.onboardingModeOnlineTag2(), t.onboardingModeOnlineTag3()},
       AppIcons::styledOnline(22, 40)},
  };
  for (int i = 0; i < 4; ++i) {
    const Mode& mode = modes[i];
    auto* card = new GameModeCard(mode.title, mode.subtitle, mode.details, mode.tags, mode.badge,
                                  _expandedIndex == i, [this, i] { toggle(i); });
    card->setObjectName(QStringLiteral("game-mode-card-") + QString::number(i));
    column->addWidget(card);
    _cards.push_back(card);
  }
}

}  // namespace zorvathan
