/*
 * Decides whether the news dialog is due from two preferences: onboarding is finished and the last
 * seen version is not the current one. When it is due, the current version is stored as seen and
 * then a one-button alert is shown.
 */
#include "ui/update/whats_new_dialog.h"

#include <QPointer>

#include "core/game/app_model.h"
#include "core/settings/user_preferences.h"
#include "l10n/app_localizations.h"
#include "ui/kit/custom_dialog.h"
#include "ui/shell/after_frame.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

// A user still in onboarding never gets the dialog, whatever version they last saw.
bool shouldShowWhatsNew(const AppModel& model) {
  return model.preferences().hasSeenOnboarding() &&
         model.preferences().lastSeenWhatsNewVersion() != currentWhatsNewVersion();
}

QCoro::Task<> maybeShowWhatsNewDialog(QWidget* context) {
  QPointer<QWidget> guard(context);
  QPointer<AppModel> model(appModelOf(context));
  if (!model || !shouldShowWhatsNew(*model)) co_return;
  // The dialog opens only after the stored mark completes. The context may have gone away during
  // that await, hence the guard check before using it.
  QCoro::Task<> marking = model->setLastSeenWhatsNewVersion();
  co_await std::move(marking);
  if (!stillShown(guard)) co_return;
  const AppLocalizations text = UiContext::of(guard)->localizations();
  QCoro::Task<std::optional<int>> dialog = showCustomAlertDialog<int>(
      guard, text.whatsNewTitle(), text.whatsNewBody(),
      {CustomAlertDialogAction<int>{text.ok(), std::nullopt, std::nullopt}});
  co_await std::move(dialog);
}

}  // namespace zorvathan
