#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>

#include "ui/kit/info_screen.h"

namespace zorvathan {

class AppModel;
class OptionsBlock;
class QuickSelectBlock;
class SettingsSection;

// The settings screen: the look (UI theme, board theme, piece set), the language and six
// switches, each taking effect the moment it changes, and a reset of them all to the defaults.
// It keeps no setting of its own: it shows the preferences and calls AppModel's setters.
class SettingsView : public InfoScreen {
  Q_OBJECT

 public:
  explicit SettingsView(AppModel& appModel, QWidget* parent = nullptr);

  QuickSelectBlock* quickSelect() const { return _quickSelect; }
  OptionsBlock* options() const { return _options; }

  // Asks before resetting every setting; completes once the dialog is closed and, when the
  // user confirmed, the defaults are written.
  QCoro::Task<> confirmResetSettings();
  // The question itself: true for reset, false for cancel or a dismissal.
  QCoro::Task<bool> showResetSettingsDialog();

 protected:
  void arrange(bool wide) override;
  void refresh() override;

 private:
  QPointer<AppModel> _appModel;
  QuickSelectBlock* _quickSelect;
  OptionsBlock* _options;
  SettingsSection* _quickSection;
  SettingsSection* _optionsSection;
};

}  // namespace zorvathan
