#pragma once

#include <optional>
#include <vector>

#include "ui/screens/onboarding/lesson_diagram.h"

namespace zorvathan {

class GameModeCard;

// The Modes page's lesson: one card per way to play. A tap opens a card to show its details and
// tags and closes the one that was open; a tap on the open card closes it. It only explains: no
// card starts a game.
class GameModeSelector : public LessonDiagram {
  Q_OBJECT

 public:
  explicit GameModeSelector(QWidget* parent = nullptr);

  std::optional<int> expandedIndex() const { return _expandedIndex; }
  void toggle(int index);
  const std::vector<GameModeCard*>& cards() const { return _cards; }

 private:
  void buildContent(QVBoxLayout* column) override;

  std::optional<int> _expandedIndex;
  std::vector<GameModeCard*> _cards;
};

}  // namespace zorvathan
