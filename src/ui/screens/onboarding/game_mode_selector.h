#pragma once

#include <QWidget>
#include <optional>
#include <vector>

namespace zorvathan {

class GameModeCard;

// The Modes page's lesson: one card per way to play. A tap opens a card to show its details and
// tags and closes the one that was open; a tap on the open card closes it. It only explains: no
// card starts a game.
class GameModeSelector : public QWidget {
  Q_OBJECT

 public:
  explicit GameModeSelector(QWidget* parent = nullptr);

  std::optional<int> expandedIndex() const { return _expandedIndex; }
  void toggle(int index);
  const std::vector<GameModeCard*>& cards() const { return _cards; }

 protected:
  bool event(QEvent* event) override;

 private:
  void _rebuild();

  std::optional<int> _expandedIndex;
  QWidget* _content = nullptr;
  std::vector<GameModeCard*> _cards;
};

}  // namespace zorvathan
