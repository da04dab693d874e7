#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/analysis/mistake_puzzles.h"

class QScrollArea;
class QVBoxLayout;

namespace zorvathan {

class AppModel;
class LibraryScreenFrame;
class SelectableCard;

// The stored mistake puzzles grouped by the game they come from: a card per game, practised on
// the puzzle screen or deleted with all its puzzles. Two-step selection as in the library.
class MistakeGamesView : public QWidget {
  Q_OBJECT

 public:
  explicit MistakeGamesView(AppModel& appModel, QWidget* parent = nullptr);
  ~MistakeGamesView() override;

  static QString cardKey(int index) { return QStringLiteral("mistake-game-card-%1").arg(index); }
  static QString deleteKey(int index) {
    return QStringLiteral("mistake-game-delete-%1").arg(index);
  }

  // None until the first load has finished.
  const std::optional<std::vector<MistakeGame>>& games() const { return _games; }
  std::optional<int> selectedIndex() const { return _selected; }

 signals:
  // A load finished and its games are shown.
  void gamesShown();

 protected:
  bool event(QEvent* event) override;

 private:
  void _build();
  QCoro::Task<> _load();
  QWidget* _buildContent();
  SelectableCard* _buildCard(int index);
  void _select(std::optional<int> index);
  void _tapCard(int index);
  QCoro::Task<> _practise(int index);
  QCoro::Task<> _delete(int index);

  AppModel& _appModel;
  LibraryScreenFrame* _frame;
  QPointer<QScrollArea> _scroll;
  std::optional<std::vector<MistakeGame>> _games;
  std::optional<int> _selected;
  std::vector<QPointer<SelectableCard>> _cards;
  int _loadGeneration = 0;
};

}  // namespace zorvathan
