#pragma once

#include <QString>
#include <functional>

#include "ui/kit/selectable_card.h"

namespace zorvathan {

class TextBlock;
class UiContext;

// What a saved-game card says, already in the user's language.
struct SavedGameCardTexts {
  QString title;
  QString moveLine;
  QString status;
  QString savedAt;
  bool finished = false;

  friend bool operator==(const SavedGameCardTexts&, const SavedGameCardTexts&) = default;
};

// One game of the library: title, mode and move count, status and saving time, and its
// actions on the right. A selected card's texts turn the theme's highlight gold.
class SavedGameCard : public SelectableCard {
  Q_OBJECT

 public:
  // Drawn in the look of `context`, which the card may not be under yet while it is built.
  SavedGameCard(const UiContext& context, const SavedGameCardTexts& texts, bool selected,
                std::function<void()> onTap, const QList<QWidget*>& actions, const QString& tapKey,
                QWidget* parent = nullptr);

  void setCardSelected(bool selected);
  const SavedGameCardTexts& texts() const { return _texts; }

 private:
  void applyColors();

  const UiContext* _context;
  SavedGameCardTexts _texts;
  TextBlock* _title;
  TextBlock* _moveLine;
  TextBlock* _status;
  TextBlock* _savedAt;
};

}  // namespace zorvathan
