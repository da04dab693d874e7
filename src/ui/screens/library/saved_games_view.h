#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/persistence/saved_game_descriptor.h"
#include "l10n/app_localizations.h"

class QScrollArea;
class QVBoxLayout;

namespace zorvathan {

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
};

}  // namespace zorvathan
