/*
 * Decides whether to show the what's-new alert and then shows it. It shows only after onboarding
 * and only when the stored version differs from the current one, and it records the version as
 * seen before the alert opens.
 */
#include "views/components/update/whats_new_dialog.h"

#include <QPointer>

#include "model/app_model.h"
#include "model/user_preferences.h"
#include "views/after_frame.h"
#include "views/app_shell.h"
#include "views/components/shared/custom_dialog.h"
#include "views/ui_context.h"

namespace zorvathan {

bool shouldShowWhatsNew(const AppModel& model) {
  return model.preferences.hasSeenOnboarding() &&
         model.preferences.lastSeenWhatsNewVersion() != currentWhatsNewVersion();
}

QCoro::Task<> maybeShowWhatsNewDialog(QWidget* context) {
  QPointer<QWidget> guard(context);
  QPointer<AppModel> model(appModelOf(context));
  if (!model || !shouldShowWhatsNew(*model)) co_return;
  // The version is marked seen first, and the alert follows only once that task has finished.
  QCoro::Task<> marking = model->setLastSeenWhatsNewVersion();
  co_await std::move(marking);
  // The widget can be destroyed during the await, so the guard stops the dialog from opening on a
  // dead parent.
  if (!stillShown(guard)) co_return;
  const AppLocalizations text = UiContext::of(guard)->localizations();
  QCoro::Task<std::optional<int>> dialog = showCustomAlertDialog<int>(
      guard, text.whatsNewTitle(), text.whatsNewBody(),
      {CustomAlertDialogAction<int>{text.ok(), std::nullopt, std::nullopt}});
  co_await std::move(dialog);
}

}  // namespace zorvathan
