/*
 * Builds the bare tutorial widget and gives it a fixed object name.
 */
#include "views/onboarding_view.h"

namespace zorvathan {

OnboardingView::OnboardingView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("onboardingView"));
}

}  // namespace zorvathan
