#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace zorvathan {

class AppLocalizations;

struct OnboardingSectionData {
  QString title;
  QStringList points;
};

// One tutorial page. The lesson is made when the page is first shown and kept by the screen.
struct OnboardingPageData {
  QString tabLabel;
  QString title;
  QString body;
  std::optional<QString> imageAsset;
  std::function<QWidget*()> diagram;
  bool hasHeroPanel = false;
  bool isHero = false;
  bool fullWidthSections = true;
  std::vector<OnboardingSectionData> sections;
};

inline constexpr int kOnboardingPageCount = 8;

// The eight pages in their order, with the texts of the current language.
std::vector<OnboardingPageData> buildOnboardingPages(const AppLocalizations& text);

// The overview's three feature chips; a column on phone-sized windows, else a wrap.
QWidget* makeOnboardingHeroPanel(const AppLocalizations& text, bool wide, const QWidget* context);

}  // namespace zorvathan
