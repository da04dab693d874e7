#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>

#include "rules/custom_game_setup.h"

namespace zorvathan {

class PositionEditorModel;

// What a network flow (the LAN screen, the online lobby) hands the position editor when one
// player arranges a hidden setup there. The editor validates the player's side, builds the setup
// with setupToSubmit and awaits submit:
// - true: the setup is settled; the editor closes and its route yields the setup;
// - false: the setup went out; the editor shows its waiting banner, blocks editing and, whenever
//   matchLaunchChanged fires, asks canNavigateToMatch; the first true answer calls
//   matchLaunchHandled and replaces the editor by the game screen, once;
// - an exception: a refusal (a BackendApiException from the game server, or any other error).
//   It is logged under setupSubmit, refusalText turns it into the message shown, and the setup
//   can be edited and sent again;
// - OnlineRequestAbandoned: a superseded request; the editor is editable again, silently.
// A refusal that arrives later, while the editor waits (the host or the server rejects the
// setup, the combined check fails), comes as setupRefused: the editor leaves its waiting state,
// shows the reason and becomes editable again.
class HiddenSetupSubmitter : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual QCoro::Task<bool> submit(CustomGameSetup setup) = 0;
  // The setup sent for the editor's side; the editor's whole setup unless a flow narrows it.
  virtual CustomGameSetup setupToSubmit(const PositionEditorModel& model) const;
  // The text shown for an error that submit threw; its own text unless a flow localizes it.
  virtual QString refusalText(const std::exception& error) const;
  // The id of the latest match launch, taken as the baseline when the setup is sent.
  virtual int matchLaunchId() const { return 0; }
  // A match launched after `baselineLaunchId` and the editor should go to it.
  virtual bool canNavigateToMatch(int baselineLaunchId) const = 0;
  // Called just before the editor goes to the launched match.
  virtual void matchLaunchHandled() {}

 protected:
  // Only `side`'s pieces of a setup, as copies, White to move, unmarked: what a network flow
  // sends of one player's hidden setup.
  static CustomGameSetup sideOfSetup(const CustomGameSetup& whole, Player side);

 signals:
  void matchLaunchChanged();
  void setupRefused(const QString& reason);
};

// One editor's sending of its hidden setup: the submitting and waiting states, the refusals and
// the single move to the launched match.
class HiddenSetupSubmission : public QObject {
  Q_OBJECT

 public:
  enum class Outcome { accepted, waiting, refused, abandoned, gone };
  struct Result {
    Outcome outcome;
    QString reason;  // refused only
  };

  explicit HiddenSetupSubmission(HiddenSetupSubmitter& submitter, QObject* parent = nullptr);

  bool submitting() const { return _submitting; }
  bool waiting() const { return _waiting; }
  bool matchNavigationQueued() const { return _navigationQueued; }
  int launchBaselineId() const { return _launchBaselineId; }
  HiddenSetupSubmitter* submitter() const { return _submitter; }

  // Sends the setup through the submitter; `gone` when this submission or its submitter went
  // away while it waited.
  QCoro::Task<Result> submit(CustomGameSetup setup);

 signals:
  // submitting() or waiting() changed.
  void stateChanged();
  // The setup sent earlier was refused while the editor waited.
  void refusedWhileWaiting(const QString& reason);
  // A launched match is ready; emitted at most once.
  void matchNavigationReady();

 private:
  void _queueMatchNavigationIfReady();

  QPointer<HiddenSetupSubmitter> _submitter;
  bool _submitting = false;
  bool _waiting = false;
  int _launchBaselineId = 0;
  bool _navigationQueued = false;
};

}  // namespace zorvathan
