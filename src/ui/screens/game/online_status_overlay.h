#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

#include "ui/screens/game/status_banner_overlay.h"

namespace zorvathan {

class AppModel;
class OnlineMatchSource;
struct BackendGameSession;

// The game screen's banner for an online match, one at a time by priority: trouble with this
// device's or the other player's connection (with the way back to the main menu), a pause with
// its countdown on the server's clock, a draw offer, a declined offer, a move that did not reach
// the server, and a move still waiting for the server's answer. Its identity is "title:body:action
// label", "-" standing for no action.
class OnlineStatusOverlay : public StatusBannerOverlay {
  Q_OBJECT

 public:
  struct Timings {
    // How long a move may wait for the server before "Sending move…" shows.
    std::chrono::milliseconds sendingNoticeDelay{450};
    // How often a lost connection is looked at again, so that the text turns to "recovery
    // failed" without any other change.
    std::chrono::milliseconds lostTick{1000};
    // How long the connection has to be lost before recovery counts as failed.
    std::chrono::seconds lostThreshold{30};
    // The length of the one pause of a player.
    std::chrono::seconds pauseLength{60};
    // The local wall clock, in UTC.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
  };

  struct Message {
    QString title;
    QString body;
    bool isError = false;
    std::function<std::optional<int>()> countdown;
    // The connection banners' way back to the main menu; none for the others.
    QString actionLabel;
  };

  OnlineStatusOverlay(AppModel& model, OnlineMatchSource& controller, QWidget* parent = nullptr);
  OnlineStatusOverlay(AppModel& model, OnlineMatchSource& controller, Timings timings,
                      QWidget* parent = nullptr);

  // What the match calls for now; none without an active, unfinished online match or an issue.
  std::optional<Message> currentMessage();
  // Whole seconds left of the session's pause, on the server's clock; none without a start.
  std::optional<int> pauseSecondsRemaining(const BackendGameSession& session);

 protected:
  void refresh() override;

 private:
  Message _connectionMessage(const QString& title, const QString& body) const;
  void _syncSendingState();
  void _returnToMainMenu();

  AppModel& _model;
  QPointer<OnlineMatchSource> _controller;
  Timings _timings;
  QTimer _lostTicker;
  QTimer _sendingDelay;
  bool _showSendingNotice = false;
  std::optional<QDateTime> _lastServerNow;
  std::optional<QDateTime> _lastServerNowSeenAt;
};

}  // namespace zorvathan
