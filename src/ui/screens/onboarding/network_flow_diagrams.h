#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

#include "rules/player.h"
#include "ui/screens/onboarding/lesson_diagram.h"

class QHBoxLayout;

namespace zorvathan {

class AppLocalizations;

// One step of a LAN or online walkthrough: a mock of the screen the player sees at that moment,
// in the screen's own texts.
struct NetworkFlowStep {
  QString icon;  // "monitor", "phone", "wait", "check", "lock", "search" or "network"
  QString bannerTitle;
  QString bannerBody;
  QString cardTitle;
  QStringList infoLines;
  QString boxTitle;
  QString boxBody;
  bool showRoomCode = false;
  QString roomCodeLabel;
  QString roomCodeCaption;
  QStringList actions;
  int highlighted = -1;
  QString caption;
  bool showBoard = false;
  Player boardSide = Player::player1;
};

// The steps of the LAN walkthrough for "host" (3) or "guest" (4).
std::vector<NetworkFlowStep> lanFlowSteps(const AppLocalizations& text, const QString& role);
// The steps of the online walkthrough for "host" (4) or "guest" (3).
std::vector<NetworkFlowStep> onlineFlowSteps(const AppLocalizations& text, const QString& role);

// A walkthrough: the role picker, one bar per step, the caption, the mock screen and Back/Next.
// Nothing in it touches the network.
class NetworkFlowDiagram : public LessonDiagram {
  Q_OBJECT

 public:
  enum class Kind { lan, online };
  explicit NetworkFlowDiagram(Kind kind, QWidget* parent = nullptr);

  const QString& role() const { return _role; }
  int stepIndex() const { return _stepIndex; }
  int stepCount() const;
  // Another role starts at its first step.
  void setRole(const QString& role);
  // Indexes outside the role's steps are ignored.
  void go(int index);

 private:
  std::vector<NetworkFlowStep> _steps() const;
  void buildContent(QVBoxLayout* column) override;
  void placeContent(QWidget* content) override;

  Kind _kind;
  QString _role = QStringLiteral("host");
  int _stepIndex = 0;
  // The content and a stretch after it.
  QHBoxLayout* _row;
};

}  // namespace zorvathan
