#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/editor/position_editor_model.h"

namespace zorvathan {

class AppLocalizations;
class AppModel;

// What the action row shows and runs; built by the editor screen.
struct EditorActionRowOptions {
  QString primaryLabel;
  bool primaryIsStart = false;
  bool showPresetActions = true;
  bool showErase = true;
  bool canSavePreset = false;
  bool phone = false;
  // The free-placement rules toggle of the phone row.
  bool showRulesToggle = false;
  std::optional<double> buttonHeight;
  std::optional<double> rowGap;
  std::function<void()> openPreset;
  std::function<void()> savePreset;
  std::function<void()> primary;
  std::function<void()> erase;
};

// Open a preset, add the army as a preset, the primary action and the eraser: labelled buttons
// in two rows, or on a phone one row of short ones.
class EditorSetupActionRow : public QWidget {
  Q_OBJECT

 public:
  EditorSetupActionRow(PositionEditorModel& model, const EditorActionRowOptions& options,
                       QWidget* parent = nullptr);
};

// The editor's message dialog: a title, the message and one "Back" button.
QCoro::Task<> showEditorMessageDialog(QWidget* context, QString title, QString message);
// Each issue's text in the user's language, a blank line between them, under "Invalid Custom
// Setup".
QCoro::Task<> showStartValidationError(QWidget* context,
                                       std::vector<PositionEditorValidationIssue> issues);
QString validationIssueText(const AppLocalizations& texts, PositionEditorValidationIssue issue);

enum class PositionEditorExitChoice { stay, save, leave };
QCoro::Task<PositionEditorExitChoice> showPositionEditorExitConfirmationDialog(
    QWidget* context, bool hiddenSetupFlow, bool canSave);

// Names the side's army and keeps it as a preset; a banner tells it was saved.
QCoro::Task<> showSaveSetupPresetDialog(QWidget* context, PositionEditorModel& model,
                                        std::optional<Player> side);
// Names the position and keeps it as a game of the library; true when saved.
QCoro::Task<bool> showSavePositionToLibraryDialog(AppModel& appModel, QWidget* context,
                                                  PositionEditorModel& model);
// A short notice at the top of the window for 2 s.
void showSetupPresetStatusBanner(QWidget* context, const QString& message);
// The position as snapshot text on the clipboard. When no text can be built the clipboard is
// left alone and nothing claims a copy; gives whether it was copied.
bool sharePositionFromEditor(QWidget* context, AppModel& appModel,
                             const PositionEditorModel& model);

}  // namespace zorvathan
