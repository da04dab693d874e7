#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

namespace zorvathan {

class AppModel;
class NotificationBannerSwitcher;

// The game screen's banner for a LAN match: the lost peer and what is being done about it,
// with the way back to the main menu (and, after a failed recovery, a reconnect for the guest),
// the match's short notices, and the countdown of a pause. Its one-second timer ends a pause
// whose time is up. Outside LAN matches it shows nothing; it lies over the whole game screen but
// takes the pointer only over its banner, so the board under the rest stays usable.
class LanStatusOverlay : public QWidget {
  Q_OBJECT

 public:
  struct Action {
    QString label;
    std::function<void()> run;
  };
  struct Message {
    QString title;
    QString body;
    bool isError = false;
    std::function<std::optional<int>()> countdown;
    std::optional<Action> primary;
    std::optional<Action> secondary;
  };

  explicit LanStatusOverlay(AppModel& model, QWidget* parent = nullptr);

  // What the model calls for now; none outside a LAN match's issue or notice.
  std::optional<Message> currentMessage();
  // The identity of the banner shown ("title:body:primary label"); empty without one.
  const QString& shownIdentity() const { return _identity; }
  // The banner shown now (the one before may still be fading out); none without one.
  QWidget* shownBanner() const;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _rebuild();
  void _place();

  AppModel& _model;
  NotificationBannerSwitcher* _banner;
  QTimer _tick;
  QString _identity;
};

}  // namespace zorvathan
