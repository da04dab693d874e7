#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/kit/info_screen.h"
#include "ui/kit/lan_flow_presenter.h"

namespace zorvathan {

class AppLocalizations;
class NotificationBannerSwitcher;
class TextBlock;
class UiContext;

// What a network screen shows in one build of the scaffold.
struct LanScaffoldParts {
  QWidget* stepCard = nullptr;
  QWidget* actionSection = nullptr;  // may be none
  QWidget* introActions = nullptr;   // shown only with showIntroActions
  bool showIntroActions = false;
  std::optional<LanOverlayMessage> overlayMessage;
};

// The frame of the LAN screen (and of the online lobby): the header with its back action, the
// step card, the actions and the role picker in a wide or a narrow arrangement, and the status
// banner at the top centre. A back action pops the page while `canPop` holds; otherwise it
// runs `onExitRequested`, which decides how to leave.
class LanViewScaffold : public InfoScreen {
  Q_OBJECT

 public:
  using PartsBuilder = std::function<LanScaffoldParts(bool wide)>;
  using TitleText = std::function<QString(const AppLocalizations&)>;

  explicit LanViewScaffold(TitleText title, QWidget* parent = nullptr);

  // The parts are made anew by `build` at every rebuild and arrangement change.
  void setPartsBuilder(PartsBuilder build) { _build = std::move(build); }
  void setCanPop(std::function<bool()> canPop) { _canPop = std::move(canPop); }
  void setOnExitRequested(std::function<QCoro::Task<>()> onExit) { _onExit = std::move(onExit); }
  void rebuild();
  // What a back action does (the header's chevron or the navigator's back).
  void handleBack();

  const std::optional<LanOverlayMessage>& shownOverlayMessage() const { return _shownMessage; }
  NotificationBannerSwitcher* banner() const { return _banner; }

 protected:
  void arrange(bool wide) override;
  void refresh() override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void _installBackGuard();
  void _showOverlayMessage(const std::optional<LanOverlayMessage>& message);
  void _placeBanner();

  TitleText _title;
  PartsBuilder _build;
  std::function<bool()> _canPop;
  std::function<QCoro::Task<>()> _onExit;
  NotificationBannerSwitcher* _banner;
  std::optional<LanOverlayMessage> _shownMessage;
  bool _backGuardInstalled = false;
};

// A panel card with a bold title above its content.
class LanStepCard : public PanelCard {
  Q_OBJECT

 public:
  LanStepCard(const UiContext& ui, const QString& title, QWidget* content,
              QWidget* parent = nullptr);
};

// A translucent card with a bold title above a smaller body; with `maxLines` the body ends in an
// ellipsis after that many lines.
class LanHintCard : public QWidget {
  Q_OBJECT

 public:
  LanHintCard(const UiContext& ui, const QString& title, const QString& body, int maxLines = 0,
              QWidget* parent = nullptr);
  TextBlock* body() const { return _body; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TextBlock* _body;
};

// "Label: value", the label in the secondary colour and semi-bold.
class LanInfoLine : public QWidget {
  Q_OBJECT

 public:
  LanInfoLine(const UiContext& ui, const QString& label, const QString& value,
              QWidget* parent = nullptr);
};

}  // namespace zorvathan
