/*
 * Implements the move history's share actions: a dialog offering copy, email or cancel, and the
 * two operations it hands off to. Both operations build the analysis snapshot from the AppModel
 * and stop at once when it is empty. Otherwise they write the snapshot to the system clipboard,
 * fire the haptic hook and show a status notice, but only if the widget that asked still exists.
 * The link opener and haptic impact live in function-local statics that the setters replace. Email
 * also opens a mailto link whose subject and body are percent-encoded.
 */
#include "ui/screens/game/history_actions.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QVariant>
#include <exception>
#include <memory>
#include <optional>

#include "core/game/app_model.h"
#include "core/platform/app_log.h"
#include "l10n/app_localizations.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/status_overlay.h"
#include "ui/screens/game/game_dialog_content.h"
#include "ui/shell/after_frame.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// The dialog closes with one of these as an int in a QVariant, and showDialog compares against the
// same ints.
enum class HistoryAction : int { copy, email };

// A function-local static, empty until setLinkOpener stores something; openLink reads it on every
// call.
std::function<bool(const QUrl&)>& linkOpener() {
  static std::function<bool(const QUrl&)> opener;
  return opener;
}

std::function<void()>& hapticImpact() {
  static std::function<void()> impact;
  return impact;
}

// A stored opener wins; an empty one falls back to QDesktopServices. The bool reports whether the
// link was taken.
bool openLink(const QUrl& url) {
  if (const auto& opener = linkOpener()) return opener(url);
  return QDesktopServices::openUrl(url);
}

// Letters, digits and - _ . ! ~ * ' ( ) stay; everything else becomes UTF-8 percent escapes.
QByteArray encodeUriComponent(const QString& text) {
  // toPercentEncoding already keeps letters, digits and -._~ unescaped; the second argument adds
  // !*'() to that set, so characters such as & = ? # and spaces are escaped. For example, "a&b"
  // becomes "a%26b".
  return QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()"));
}

}  // namespace

QString supportEmailAddress() {
  return QStringLiteral(ZORVATHAN_SUPPORT_EMAIL);
}

QUrl buildAnalysisSnapshotEmailUri(const QString& body, const QString& subject) {
  // The address is inserted as raw UTF-8 without escaping; only the subject and body pass through
  // encodeUriComponent.
  const QByteArray link = QByteArrayLiteral("mailto:") + supportEmailAddress().toUtf8() +
                          QByteArrayLiteral("?subject=") + encodeUriComponent(subject) +
                          QByteArrayLiteral("&body=") + encodeUriComponent(body);
  // The bytes are already encoded, so fromEncoded keeps them as they are instead of escaping them
  // again.
  return QUrl::fromEncoded(link, QUrl::StrictMode);
}

QCoro::Task<bool> copySnapshotAndLaunchEmail(std::function<QCoro::Task<>(QString)> writer,
                                             std::function<bool(const QUrl&)> launcher,
                                             QString snapshot, QString subject) {
  // The launcher runs only after the writer's task has completed, so the clipboard already holds
  // the snapshot when the mail link opens.
  QCoro::Task<> writing = writer(snapshot);
  co_await std::move(writing);
  co_return launcher(buildAnalysisSnapshotEmailUri(snapshot, subject));
}

void MoveHistoryActions::setLinkOpener(std::function<bool(const QUrl&)> opener) {
  linkOpener() = std::move(opener);
}

void MoveHistoryActions::setHapticImpact(std::function<void()> impact) {
  hapticImpact() = std::move(impact);
}

// Sets the clipboard synchronously; the task form matches the writer parameter of
// copySnapshotAndLaunchEmail.
QCoro::Task<> MoveHistoryActions::writeSnapshotToClipboard(QString text) {
  QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
  co_return;
}

QCoro::Task<> MoveHistoryActions::triggerCopyFeedback() {
  const auto& impact = hapticImpact();
  // With no impact installed, nothing happens. An exception from the impact is logged under the
  // haptics code and swallowed, so the caller still reaches its notice.
  if (!impact) co_return;
  try {
    impact();
  } catch (...) {
    AppLog::record(AppErrorCode::haptics, std::current_exception());
  }
}

QCoro::Task<> MoveHistoryActions::copyMovesToClipboard(QWidget* context, AppModel& appModel) {
  // Tracked with QPointer because the widget can be destroyed while this coroutine waits.
  QPointer<QWidget> origin(context);
  const QString snapshot = QString::fromStdString(appModel.buildAnalysisSnapshot());
  // An empty snapshot gives no clipboard write, no feedback and no notice.
  if (snapshot.isEmpty()) co_return;
  QCoro::Task<> writing = writeSnapshotToClipboard(snapshot);
  co_await std::move(writing);
  QCoro::Task<> feedback = triggerCopyFeedback();
  co_await std::move(feedback);
  if (!stillShown(origin)) co_return;
  showStatusOverlay(origin, UiContext::of(origin)->localizations().analysisSnapshotCopied());
}

QCoro::Task<> MoveHistoryActions::sendSnapshotByEmail(QWidget* context, AppModel& appModel) {
  QPointer<QWidget> origin(context);
  const QString snapshot = QString::fromStdString(appModel.buildAnalysisSnapshot());
  if (snapshot.isEmpty()) co_return;
  // Copied by value before any await, so the strings used after the awaits do not depend on the
  // context.
  const AppLocalizations l10n = UiContext::of(context)->localizations();
  // Wraps the static writer in the std::function type that copySnapshotAndLaunchEmail expects.
  std::function<QCoro::Task<>(QString)> writer = [](QString text) {
    return writeSnapshotToClipboard(std::move(text));
  };
  // Goes through openLink, so an opener installed by setLinkOpener is respected.
  std::function<bool(const QUrl&)> launcher = openLink;
  QCoro::Task<bool> launching = copySnapshotAndLaunchEmail(
      std::move(writer), std::move(launcher), snapshot, l10n.analysisSnapshotEmailSubject());
  const bool opened = co_await std::move(launching);
  QCoro::Task<> feedback = triggerCopyFeedback();
  co_await std::move(feedback);
  if (!stillShown(origin)) co_return;
  // The snapshot is on the clipboard whether or not a mail program opened, so the copied notice
  // comes first. A second notice follows only if the link was not taken.
  showStatusOverlay(origin, l10n.analysisSnapshotCopied());
  if (!opened && stillShown(origin)) showStatusOverlay(origin, l10n.emailAppUnavailable());
}

QCoro::Task<> MoveHistoryActions::showDialog(QWidget* context) {
  AppModel* found = appModelOf(context);
  // Without a model or a running game, no dialog is shown.
  if (!found || !found->gameController()) co_return;
  // Tracked because the model may go away while the dialog is open.
  QPointer<AppModel> model(found);
  QPointer<QWidget> origin(context);
  const AppLocalizations& l10n = UiContext::of(context)->localizations();

  auto content = std::make_unique<GameDialogContent>();
  content->addTitle(QStringLiteral("move-history-title"), l10n.moveHistoryTitle());
  content->addMessage(QStringLiteral("move-history-body"), l10n.moveHistoryActionsBody());
  RoundedButton* copy =
      content->addButton(QStringLiteral("move-history-copy"), l10n.copySnapshot(), {});
  copy->setOnPressed([copy] { DialogLayer::close(copy, QVariant(int(HistoryAction::copy))); });
  RoundedButton* email =
      content->addButton(QStringLiteral("move-history-email"), l10n.sendByEmail(), {});
  email->setOnPressed([email] { DialogLayer::close(email, QVariant(int(HistoryAction::email))); });
  RoundedButton* cancel =
      content->addButton(QStringLiteral("move-history-cancel"), l10n.cancel(), {});
  // Cancel closes with no value, which reaches the caller as an empty result, the same as a
  // dismissal.
  cancel->setOnPressed([cancel] { DialogLayer::close(cancel); });

  // Barrier-dismissible: a tap outside closes the dialog with an empty result.
  QCoro::Task<std::optional<QVariant>> dialog = showGameDialog(context, std::move(content), true);
  const std::optional<QVariant> chosen = co_await std::move(dialog);
  // A value that cannot convert to int is treated like a cancel.
  const std::optional<int> action =
      chosen && chosen->canConvert<int>() ? std::optional<int>(chosen->toInt()) : std::nullopt;
  // Nothing runs after a cancel or if the model was destroyed while the dialog was open.
  if (!action || !model) co_return;
  if (*action == int(HistoryAction::copy)) {
    QCoro::Task<> copying = copyMovesToClipboard(origin, *model);
    co_await std::move(copying);
  } else if (*action == int(HistoryAction::email)) {
    QCoro::Task<> sending = sendSnapshotByEmail(origin, *model);
    co_await std::move(sending);
  }
}

}  // namespace zorvathan
