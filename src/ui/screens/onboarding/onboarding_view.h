#pragma once

#include <QString>
#include <QWidget>

namespace zorvathan {

// The tutorial, the first screen until the user has seen it. The lessons are not in this build:
// it shows the overview and a way on. Finishing it the first time marks the tutorial and this
// version's news as seen (the root then shows the main menu); later it closes its page.
class OnboardingView : public QWidget {
  Q_OBJECT

 public:
  explicit OnboardingView(QWidget* parent = nullptr);

  void finish();

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _rebuild();

  QWidget* _backdrop;
  QWidget* _content = nullptr;
  bool _rebuildScheduled = false;
  QString _builtSignature;
};

}  // namespace zorvathan
