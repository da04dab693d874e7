#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/editor/hidden_setup_submission.h"
#include "core/editor/position_editor_model.h"
#include "ui/shell/after_frame.h"
#include "ui/shell/screen_pages.h"

namespace zorvathan {

class AppModel;
class EditorBoard;

// The position editor: the board, the palette and the side panels in a wide or a phone
// arrangement, and its flows: the two armies of an expanded game one after the other, a whole
// position in free placement (White, Black, then the game settings), or one player's hidden
// setup sent through a network flow. Starting replaces the editor by the game screen.
class PositionEditorView : public QWidget {
  Q_OBJECT

 public:
  PositionEditorView(AppModel& model, const QString& title, bool freePlacementMode = false,
                     QWidget* parent = nullptr);
  PositionEditorView(AppModel& model, const QString& title, bool freePlacementMode,
                     PositionEditorOptions options, QWidget* parent = nullptr);
  ~PositionEditorView() override;

  bool freePlacementMode() const { return _freePlacementMode; }
  PositionEditorModel& editorModel() { return *_model; }
  EditorBoard* board() const { return _board; }
  bool usesWideLayout() const { return _wide; }
  bool isBoardRotated() const;
  bool isFinalAction() const;
  QString primaryLabel() const;
  QString headerTitle() const;
  bool isSubmittingSetup() const;
  bool isWaitingForOpponent() const;
  bool isHiddenSetupFlow() const;

  // The screen's actions, as its buttons run them.
  void primaryAction();
  void handleBackRequested();
  QCoro::Task<> handleExitRequested();
  QCoro::Task<> openSetupPresets();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QCoro::Task<> _continueFirstSide();
  QCoro::Task<> _startFromPosition();
  QCoro::Task<> _submitSingleSideSetup();
  void _goToLaunchedMatch();
  QCoro::Task<> _leave();
  QString _structureSignature() const;
  void _scheduleRebuild();
  void _rebuild();
  QWidget* _buildWide(const QSize& available);
  QWidget* _buildPhone(const QSize& available);
  QWidget* _buildActionRow(bool phone, std::optional<double> height, std::optional<double> gap);
  QWidget* _buildBanner();
  void _placeBanner();

  QPointer<AppModel> _appModel;
  QString _title;
  bool _freePlacementMode;
  PositionEditorOptions _options;
  PositionEditorModel* _model;
  HiddenSetupSubmission* _submission = nullptr;
  QWidget* _backdrop;
  QWidget* _content = nullptr;
  QWidget* _banner = nullptr;
  QPointer<QWidget> _header;  // the banner sits below it
  EditorBoard* _board = nullptr;
  bool _wide = true;
  QString _builtSignature;
  AfterFrameOnce _rebuildOnce;
};

}  // namespace zorvathan
