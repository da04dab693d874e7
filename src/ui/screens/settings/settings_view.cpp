/*
 * Builds the settings screen by placing the Quick Select and Options sections in one of two
 * layouts each time arrange is called: side by side when wide, stacked when narrow. The two
 * sections and the blocks inside them are made once in the constructor and carried between
 * layouts, so a wheel or switch keeps its state across a change of width. The header's reset
 * button starts confirmResetSettings, which awaits showResetSettingsDialog and then AppModel's
 * reset.
 */
#include "ui/screens/settings/settings_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/game/app_model.h"
#include "core/platform/app_log.h"
#include "core/platform/recorded_task.h"
#include "l10n/app_localizations.h"
#include "ui/kit/custom_dialog.h"
#include "ui/kit/layout_helpers.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/style_helpers.h"
#include "ui/screens/settings/settings_panes.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// A scrolling pane whose panels keep room for their shadows.
QWidget* scrollingPane(QWidget* content) {
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(content);
  // The stretch takes the spare height, so a short section stays at the top of its pane.
  column->addStretch(1);
  return new ShadowRoom(new ThinScrollArea(holder));
}

}  // namespace

SettingsView::SettingsView(AppModel& appModel, QWidget* parent)
    : InfoScreen(false, parent), _appModel(&appModel) {
  setObjectName(QStringLiteral("settings-view"));
  _quickSelect = new QuickSelectBlock(appModel, this);
  _options = new OptionsBlock(appModel, this);
  _quickSection = new SettingsSection(
      [this] { return UiContext::of(this)->localizations().quickSelect(); }, _quickSelect, this);
  _optionsSection = new SettingsSection(
      [this] { return UiContext::of(this)->localizations().options(); }, _options, this);
  // The sections stay hidden until arrange gives them a place.
  _quickSection->hide();
  _optionsSection->hide();
}

void SettingsView::arrange(bool wide) {
  // The sections (and the state inside them) move to the new arrangement.
  _quickSection->setParent(this);
  _optionsSection->setParent(this);
  const AppLocalizations& text = UiContext::of(this)->localizations();
  auto onBack = [this] {
    if (Navigator* navigator = Navigator::of(this)) navigator->maybePop();
  };
  // The confirmation task is handed to runRecorded, so the button press does not wait for the
  // dialog.
  auto onReset = [this] { runRecorded([&] { return confirmResetSettings(); }); };
  const bool phone = isPhoneViewport(this);

  ScreenHeaderOptions options;
  options.showBack = true;
  options.wideLayout = wide;
  if (wide) {
    options.balanceSides = true;
    setHeader(new ScreenHeader(text.settings(), onBack, new ResetAllSettingsButton(false, onReset),
                               options));
    setHeaderGap(15);
    setInsets(12, 10);
    // Two panes side by side, each scrolling on its own over the full height.
    auto* split = new QWidget;
    auto* row = new QHBoxLayout(split);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    row->addWidget(scrollingPane(_quickSection), 1);
    row->addWidget(scrollingPane(_optionsSection), 1);
    setBody(split);
  } else {
    // On phones the reset button uses the short label and the header reserves 58 for it. Larger
    // narrow screens reserve 132 and balance the two sides.
    options.trailingWidth = phone ? 58 : 132;
    options.balanceSides = !phone;
    options.backOffset = 0;
    auto* header = new ScreenHeader(text.settings(), onBack,
                                    new ResetAllSettingsButton(phone, onReset), options);
    header->setObjectName(QStringLiteral("settings-mobile-topbar"));
    setHeader(header);
    setHeaderGap(10);
    setInsets(12, 10);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _quickSection->setObjectName(QStringLiteral("settings-mobile-left"));
    _optionsSection->setObjectName(QStringLiteral("settings-mobile-right"));
    layout->addWidget(_quickSection);
    auto* divider = new QWidget;
    divider->setObjectName(QStringLiteral("settings-mobile-divider"));
    divider->setFixedHeight(16);
    layout->addWidget(divider);
    layout->addWidget(_optionsSection);
    layout->addStretch(1);
    setBody(new ShadowRoom(new ThinScrollArea(column)));
  }
  // Qt hides a widget when its parent is set, so both sections are shown again once they are in
  // the new body.
  _quickSection->show();
  _optionsSection->show();
}

void SettingsView::refresh() {
  if (header()) header()->setTitle(UiContext::of(this)->localizations().settings());
}

QCoro::Task<bool> SettingsView::showResetSettingsDialog() {
  const AppLocalizations& text = UiContext::of(this)->localizations();
  QCoro::Task<std::optional<bool>> asking = showCustomAlertDialog<bool>(
      this, text.resetSettingsTitle(), text.resetSettingsMessage(),
      {CustomAlertDialogAction<bool>{text.reset(), true, QColor::fromRgba(kDestructiveColor)},
       CustomAlertDialogAction<bool>{text.cancel(), false, std::nullopt}});
  const std::optional<bool> answer = co_await std::move(asking);
  // A dismissal gives no value and counts as cancel.
  co_return answer.value_or(false);
}

QCoro::Task<> SettingsView::confirmResetSettings() {
  // The model pointer is copied before awaiting because the model may be destroyed while the
  // dialog is open. It is checked again after the answer.
  QPointer<AppModel> model = _appModel;
  QCoro::Task<bool> asking = showResetSettingsDialog();
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !model) co_return;
  try {
    QCoro::Task<> resetting = model->resetSettingsToDefaults();
    co_await std::move(resetting);
  } catch (...) {
    // A store error ends the press without a message, but is kept in the error log.
    AppLog::record(AppErrorCode::uncaught, std::current_exception());
  }
}

}  // namespace zorvathan
