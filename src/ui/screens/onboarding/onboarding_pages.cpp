/*
 * Builds the tutorial's page descriptions and the overview's feature panel from the current
 * language's texts. buildOnboardingPages fills a fixed list of kOnboardingPageCount entries by
 * index, so a page's index is its tab position. Each entry holds its texts, titled groups of
 * points and, on most pages, a factory that creates a fresh lesson widget on each call.
 * OnboardingView decides when to call the factories and keeps the widgets they return.
 * makeOnboardingHeroPanel is called by that view only for pages that ask for it, and returns a
 * new, unparented panel.
 */
#include "ui/screens/onboarding/onboarding_pages.h"

#include <QPainter>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/kit/layout_helpers.h"
#include "ui/kit/style_helpers.h"
#include "ui/screens/onboarding/analysis_diagram.h"
#include "ui/screens/onboarding/castling_diagram.h"
#include "ui/screens/onboarding/game_mode_selector.h"
#include "ui/screens/onboarding/move_diagram.h"
#include "ui/screens/onboarding/network_flow_diagrams.h"
#include "ui/screens/onboarding/placement_rules_diagram.h"
#include "ui/screens/onboarding/onboarding_kit.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// The faint panel behind the overview's feature chips.
class HeroPanel : public QWidget {
 public:
  explicit HeroPanel(QWidget* parent = nullptr) : QWidget(parent) {}

 protected:
  // The pen straddles the path, so the box is inset by half the border width on each side to keep
  // the whole stroke inside the widget; a border of 2 gives an inset of 1.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const UiContext& ui = *UiContext::of(this);
    const double border = adaptivePanelBorderWidth(this);
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    // Tinted with the theme's selection tone at 45% opacity, so whatever lies behind the panel
    // still shows through.
    painter.setBrush(withAlpha(selectionTone(ui.theme()), 0.45));
    painter.setPen(QPen(toQColor(ui.palette().outline), border));
    painter.drawRoundedRect(box, 16, 16);
  }
};

}  // namespace

QWidget* makeOnboardingHeroPanel(const AppLocalizations& text, bool wide, const QWidget* context) {
  auto* panel = new HeroPanel;
  auto* layout = new QVBoxLayout(panel);
  // Compact viewports get 10 above and below instead of 12; the sides widen from 12 to 14 only in
  // the wide layout.
  const int vertical = isCompactViewport(context) ? 10 : 12;
  const int horizontal = wide ? 14 : 12;
  layout->setContentsMargins(horizontal, vertical, horizontal, vertical);
  layout->setSpacing(8);
  const QStringList labels = {text.onboardingFeatureHybridPieces(),
                              text.onboardingFeature39PointSetup(),
                              text.onboardingFeatureHiddenSetup()};
  // On phones each chip takes its own line, aligned to the leading edge. With an alignment set,
  // the layout gives a chip its own width rather than the column's full width. Otherwise the
  // FlowRow wraps the chips, 10 apart within a line and 8 between lines.
  if (isPhoneViewport(context)) {
    for (const QString& label : labels) layout->addWidget(new FeatureChip(label), 0, Qt::AlignLeading);
  } else {
    auto* row = new FlowRow(10, 8);
    for (const QString& label : labels) row->addWidget(new FeatureChip(label));
    layout->addWidget(row);
  }
  return panel;
}

std::vector<OnboardingPageData> buildOnboardingPages(const AppLocalizations& t) {
  // The list starts with eight default entries, which are then filled in place by index. Any field
  // not set below keeps its default from OnboardingPageData, such as fullWidthSections being true.
  std::vector<OnboardingPageData> pages(kOnboardingPageCount);

  OnboardingPageData& overview = pages[0];
  overview.tabLabel = t.onboardingTabOverview();
  overview.title = t.onboardingOverviewTitle();
  overview.body = t.onboardingOverviewBody();
  overview.imageAsset = QStringLiteral("assets/images/poster.png");
  overview.hasHeroPanel = true;
  // isHero makes the view put the title above a row that holds the intro and the first section's
  // panel. That row places them side by side only from 760 wide. The panel is consumed there, so
  // the remaining sections start from the second.
  overview.isHero = true;
  overview.fullWidthSections = false;
  overview.sections = {{t.onboardingOverviewHighlightsTitle(),
                        {t.onboardingHighlightOne(), t.onboardingHighlightTwo(),
                         t.onboardingHighlightThree()}}};

  OnboardingPageData& modes = pages[1];
  modes.tabLabel = t.onboardingTabModes();
  modes.title = t.onboardingModesTitle();
  modes.body = t.onboardingModesBody();
  // Each factory builds a new widget per call. The view stores the first result per page and
  // reuses it when the page comes back, so each lesson keeps its state.
  modes.diagram = [] { return new GameModeSelector; };
  modes.sections = {{t.howToPlay(),
                     {t.onboardingStepOne(), t.onboardingStepTwo(), t.onboardingStepThree(),
                      t.onboardingStepFour(), t.onboardingStepFive(),
                      t.onboardingStepTakeBack()}}};

  OnboardingPageData& pieces = pages[2];
  pieces.tabLabel = t.onboardingTabPieces();
  pieces.title = t.onboardingPiecesTitle();
  pieces.body = t.onboardingPiecesBody();
  // The pieces lesson is a plain column holding two diagrams 15 apart. It has no margins, so it
  // lines up with the page's other blocks.
  pieces.diagram = [] {
    auto* lessons = new QWidget;
    lessons->setObjectName(QStringLiteral("onboarding-pieces-lessons"));
    auto* column = new QVBoxLayout(lessons);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(15);
    column->addWidget(new MoveDiagram);
    column->addWidget(new CastlingDiagram);
    return lessons;
  };
  pieces.sections = {{t.rulesAtAGlance(),
                      {t.onboardingBaseRuleOne(), t.onboardingBaseRuleTwo(),
                       t.onboardingBaseRuleThree(), t.onboardingBaseRuleFour()}}};

  OnboardingPageData& setup = pages[3];
  setup.tabLabel = t.onboardingTabSetup();
  setup.title = t.onboardingSetupTitle();
  setup.body = t.onboardingSetupBody();
  setup.diagram = [] { return new PlacementRulesDiagram; };
  // The setup page has two sections. Neither is beside the intro, since this page is not a hero.
  setup.sections = {{t.onboardingSetupValidationTitle(), {t.onboardingValidationThree()}},
                    {t.onboardingEtudeTitle(),
                     {t.onboardingEtudeOne(), t.onboardingEtudeTwo(), t.onboardingEtudeThree(),
                      t.onboardingEtudeFour()}}};

  OnboardingPageData& analysis = pages[4];
  analysis.tabLabel = t.onboardingTabAnalysis();
  analysis.title = t.onboardingAnalysisTitle();
  analysis.body = t.onboardingAnalysisBody();
  analysis.diagram = [] { return new AnalysisDiagram; };
  analysis.sections = {{t.onboardingAnalysisWhereTitle(),
                        {t.onboardingAnalysisWhereOne(), t.onboardingAnalysisWhereTwo(),
                         t.onboardingAnalysisWhereThree(), t.onboardingAnalysisWhereFour(),
                         t.onboardingAnalysisWhereFive()}}};

  OnboardingPageData& lan = pages[5];
  lan.tabLabel = t.onboardingTabLan();
  lan.title = t.onboardingLanTitle();
  lan.body = t.onboardingLanBody();
  lan.diagram = [] { return new NetworkFlowDiagram(NetworkFlowDiagram::Kind::lan); };
  lan.sections = {
      {t.onboardingPromotionTitle(), {t.onboardingRuleFour(), t.onboardingPromotionTwo()}}};

  OnboardingPageData& online = pages[6];
  online.tabLabel = t.onboardingTabOnline();
  online.title = t.onboardingOnlineTitle();
  online.body = t.onboardingOnlineBody();
  online.diagram = [] { return new NetworkFlowDiagram(NetworkFlowDiagram::Kind::online); };
  online.sections = {{t.onboardingOnlineStepsTitle(),
                      {t.onboardingOnlineStepOne(), t.onboardingOnlineStepTwo(),
                       t.onboardingOnlineStepThree()}}};

  // No diagram factory is set here, so the view's lesson lookup returns nullptr and the page shows
  // only its text and its four sections.
  OnboardingPageData& network = pages[7];
  network.tabLabel = t.onboardingTabNetwork();
  network.title = t.onboardingNetworkSetupTitle();
  network.body = t.onboardingNetworkSetupBody();
  network.sections = {
      {t.onboardingNetworkBasicsTitle(),
       {t.onboardingNetworkBasicsOne(), t.onboardingNetworkBasicsTwo(),
        t.onboardingNetworkBasicsThree()}},
      {t.onboardingNetworkTroubleshootingTitle(),
       {t.onboardingNetworkTroubleshootingOne(), t.onboardingNetworkTroubleshootingThree(),
        t.onboardingNetworkTroubleshootingFour()}},
      {t.onboardingNetworkDuringMatchTitle(),
       {t.onboardingNetworkDuringMatchOne(), t.onboardingNetworkDuringMatchTwo(),
        t.onboardingNetworkDuringMatchThree(), t.onboardingNetworkPauseRule()}},
      {t.onboardingNetworkOnlineTitle(),
       {t.onboardingNetworkOnlineOne(), t.onboardingNetworkOnlineTwo(),
        t.onboardingNetworkOnlineThree(), t.onboardingNetworkOnlineFour()}}};
  return pages;
}

}  // namespace zorvathan
