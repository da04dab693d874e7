#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <set>

#include "ui/shell/after_frame.h"

namespace zorvathan {

struct OnboardingPageData;

// The tutorial: eight pages with a side navigation. While the user has not finished it, it is
// the first screen (first run): Skip leaves without storing anything, and the back chevron that
// finishes it shows only once every page has been visited. Opened again from the Docs action
// (replay), the chevron shows at once and returns to where it was opened.
class OnboardingView : public QWidget {
  Q_OBJECT

 public:
  // Narrower than this, the side navigation folds into lines of buttons above the page.
  static constexpr int kFoldedNavWidth = 720;

  explicit OnboardingView(QWidget* parent = nullptr);

  int currentIndex() const { return _currentIndex; }
  const std::set<int>& visitedPages() const { return _visitedPages; }
  bool isFirstRun() const;
  bool allVisited() const;
  bool canFinish() const { return !isFirstRun() || allVisited(); }
  bool showsSkip() const { return isFirstRun() && !allVisited(); }

  // Shows the page and counts it as visited; the page already shown changes nothing.
  void goToPage(int index);
  // First run: marks the tutorial and this version's news as seen (the root then shows the main
  // menu). Replay: closes the tutorial.
  void finish();
  // Puts the main menu in the tutorial's place without storing anything: the next start shows
  // the tutorial again.
  void skipForNow();

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void _rebuild();
  QWidget* _buildPage(const OnboardingPageData& page);
  QWidget* _lesson(int index, const OnboardingPageData& page);
  void _parkLessons();

  QWidget* _backdrop;
  QWidget* _content = nullptr;
  int _currentIndex = 0;
  std::set<int> _visitedPages{0};
  // Lessons keep their state while the user visits other pages.
  std::array<QPointer<QWidget>, 8> _lessons;
  AfterFrameOnce _rebuildLater;
  bool _guardInstalled = false;
  bool _builtFirstRun = true;
  // The window's size class the page was built for (the overview's chips stack on phones).
  bool _builtPhone = false;
  bool _builtCompact = false;
  bool _builtFolded = false;
  QString _builtSignature;
};

}  // namespace zorvathan
