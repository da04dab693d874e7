#pragma once

#include <QWidget>

namespace zorvathan {

// The tutorial, the first screen until the user has seen it.
class OnboardingView : public QWidget {
  Q_OBJECT

 public:
  explicit OnboardingView(QWidget* parent = nullptr);
};

}  // namespace zorvathan
