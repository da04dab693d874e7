#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace zorvathan {

class AppModel;

// The move history's share actions: the game's analysis snapshot to the clipboard, or into a
// mail to the support address. Operations only; the context is the component that asked, and
// its notices are skipped once it is gone.
class MoveHistoryActions {
 public:
  MoveHistoryActions() = delete;

  // The actions dialog of the current game; nothing without a game. Nobody needs to wait.
  static QCoro::Task<> showDialog(QWidget* context);
  static QCoro::Task<> copyMovesToClipboard(QWidget* context, AppModel& appModel);
  static QCoro::Task<> sendSnapshotByEmail(QWidget* context, AppModel& appModel);
  static QCoro::Task<> writeSnapshotToClipboard(QString text);
  // One medium haptic impact where the platform has one; a failure is only logged.
  static QCoro::Task<> triggerCopyFeedback();

  // The platform's link opener (QDesktopServices) and haptic impact (none on the desktop);
  // replaceable where a different platform or a test provides them. Empty restores the default.
  static void setLinkOpener(std::function<bool(const QUrl&)> opener);
  static void setHapticImpact(std::function<void()> impact);
};

// Writes the snapshot with `writer`, then opens the mail link with `launcher`; gives what the
// launcher gives (true when a mail program took the link).
QCoro::Task<bool> copySnapshotAndLaunchEmail(std::function<QCoro::Task<>(QString)> writer,
                                             std::function<bool(const QUrl&)> launcher,
                                             QString snapshot, QString subject);

// "mailto:" + the support address + "?subject=" + subject + "&body=" + body, both encoded as
// URI components, so no character of the snapshot can end the body early.
QUrl buildAnalysisSnapshotEmailUri(const QString& body, const QString& subject);
// The support address, a build setting (ZORVATHAN_SUPPORT_EMAIL).
QString supportEmailAddress();

}  // namespace zorvathan
