#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/persistence/saved_game_descriptor.h"

class QScrollArea;
class QVBoxLayout;

namespace zorvathan {

class AppLocalizations;
class AppModel;
class LibraryScreenFrame;
class SavedGameCard;

// The user's saved games: the autosave and the library, each opened, renamed, shared or
// deleted from its card, and games imported from the clipboard. Cards use two-step selection:
// the first tap selects, a tap on the selected card opens it.
class SavedGamesView : public QWidget {
  Q_OBJECT

 public:
  explicit SavedGamesView(AppModel& appModel, QWidget* parent = nullptr);
  ~SavedGamesView() override;

  // The list as last loaded; none while a load is running.
  const std::optional<std::vector<SavedGameDescriptor>>& entries() const { return _entries; }
  bool isLoading() const { return !_entries.has_value(); }
  const std::optional<QString>& selectedId() const { return _selectedId; }

  // The texts of an entry's card in the given language.
  static QString modeLabel(const AppLocalizations& texts, std::optional<int> playerCount);

 signals:
  // A load finished and its list is shown.
  void listShown();

 protected:
  bool event(QEvent* event) override;

 private:
  void _build();
  void _reload();
  QCoro::Task<> _load(int generation);
  void _showList();
  QWidget* _buildEmptyState();
  QWidget* _buildEntries();
  // Builds the cards of further rows until the list reaches `bottom` (in the page's
  // coordinates) or every row is built.
  void _buildRowsTo(int bottom);
  void _buildNextRows(int cards);
  SavedGameCard* _buildCard(const SavedGameDescriptor& entry);
  void _select(std::optional<QString> id);
  void _tapCard(const SavedGameDescriptor& entry);

  QCoro::Task<> _open(SavedGameDescriptor entry);
  QCoro::Task<> _pushGame(StateMap state);
  QCoro::Task<> _rename(SavedGameDescriptor entry);
  QCoro::Task<> _delete(SavedGameDescriptor entry);
  QCoro::Task<> _share(SavedGameDescriptor entry);
  QCoro::Task<> _importFromClipboard();
  QCoro::Task<> _alert(QString title, QString message);

  QString _titleOf(const SavedGameDescriptor& entry) const;

  AppModel& _appModel;
  LibraryScreenFrame* _frame;
  QVBoxLayout* _listArea = nullptr;
  QPointer<QScrollArea> _scroll;
  std::optional<std::vector<SavedGameDescriptor>> _entries;
  std::optional<QString> _selectedId;
  int _loadGeneration = 0;
  // The last load failed: the empty list says the library could not be read.
  bool _unreadable = false;
  QHash<QString, QPointer<SavedGameCard>> _cards;
  // The rows of the shown list in order. A large library builds its cards as they scroll into
  // view: only the rows before `_builtRows` are on the page.
  struct ListRow {
    QString heading;  // a section heading, or empty for a card
    QString headingKey;
    int entry = -1;  // the card's index in _entries
    int gapBefore = 0;
  };
  std::vector<ListRow> _rows;
  std::size_t _builtRows = 0;
  QPointer<QVBoxLayout> _pageColumn;
  // The rows after the last built one: the bottom padding and the stretch.
  int _trailingItems = 0;
  // Where a list built again is to be scrolled once it is tall enough.
  std::optional<int> _restoreScroll;
};

}  // namespace zorvathan
