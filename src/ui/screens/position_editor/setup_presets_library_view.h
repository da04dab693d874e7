#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/persistence/saved_game_descriptor.h"
#include "rules/player.h"

class QVBoxLayout;

namespace zorvathan {

class AppModel;
class LibraryScreenFrame;
class PositionEditorModel;

// The starting positions saved for one side, newest first, beside a preview of the selected
// one. The first tap on a preset selects it, a second loads it into the editor's model (only
// that side's half changes) and closes the screen with true. Presets are renamed and deleted
// from their tiles.
class SetupPresetsLibraryView : public QWidget {
  Q_OBJECT

 public:
  SetupPresetsLibraryView(AppModel& appModel, PositionEditorModel& editorModel, Player side,
                          QWidget* parent = nullptr);
  ~SetupPresetsLibraryView() override;

  // None while the list loads.
  const std::optional<std::vector<SavedGameDescriptor>>& presets() const { return _presets; }
  const std::optional<QString>& selectedId() const { return _selectedId; }
  PositionEditorModel& previewModel() { return *_preview; }

  void tapPreset(const QString& id);
  void clearSelection();

 signals:
  void listShown();

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _build();
  void _reload();
  QCoro::Task<> _load(int generation);
  void _showContent();
  QWidget* _buildList();
  QWidget* _buildPreview(int boardSide);
  void _select(const QString& id);
  QCoro::Task<> _loadSelected(SavedGameDescriptor descriptor);
  QCoro::Task<> _rename(SavedGameDescriptor descriptor);
  QCoro::Task<> _delete(SavedGameDescriptor descriptor);
  QCoro::Task<> _tellFailure(QString title, QString message);
  const SavedGameDescriptor* _find(const QString& id) const;

  AppModel& _appModel;
  QPointer<PositionEditorModel> _editorModel;
  Player _side;
  PositionEditorModel* _preview;
  LibraryScreenFrame* _frame;
  QVBoxLayout* _contentArea = nullptr;
  std::optional<std::vector<SavedGameDescriptor>> _presets;
  std::optional<QString> _selectedId;
  int _loadGeneration = 0;
  // The last load failed: the screen says the presets could not be read.
  bool _unreadable = false;
  // Presets of the last load left out because their setup cannot be read.
  int _leftOut = 0;
  bool _wide = true;  // list beside preview; else one column
};

// Pushes the library for `side`; true when a preset was loaded into `editorModel`.
QCoro::Task<bool> openSetupPresetsLibrary(AppModel& appModel, QWidget* context,
                                          PositionEditorModel& editorModel, Player side);

}  // namespace zorvathan
