/*
 * Sets up a test window in which the game-screen dialogs can be opened, then lets tests drive
 * those dialogs through buttons found by key. The constructor links a real AppModel to an AppShell
 * and makes every transition instant. It then waits for the model to initialize and fills the
 * navigation stack with the main menu, an optional "/play" page and a plain "chess-view" widget.
 * That widget is kept as the screen the dialogs open over. find, canPress, press and shownButtons
 * all search the shell's dialog layer, so they only see widgets inside open dialogs.
 */
#include "dialog_harness.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <algorithm>

#include "core/engine_binding/native_engine_gateway.h"
#include "core/settings/app_themes.h"
#include "support/game_test_support.h"
#include "l10n/localization_lookup.h"
#include "support/widget_test_support.h"
#include "ui/kit/rounded_button.h"
#include "ui/screens/main_menu/main_menu_view.h"
#include "ui/shell/ui_context.h"

namespace zorvathan::testing {

DialogHarness::DialogHarness(bool withPlayMenu)
    : _model(std::make_unique<AppModel>(std::make_unique<NativeEngineGateway>())),
      _shell(std::make_unique<AppShell>()) {
  _shell->setAppModel(_model.get());
  _shell->resize(900, 760);
  // With zero durations, pushes and dialog openings finish in the next event pass, so tests need
  // no timing waits.
  navigator().setTransitionDuration(0);
  dialogs().setTransitionDuration(0);
  _shell->show();
  // EXPECT rather than ASSERT: a model that never initializes is recorded as a failure, but
  // construction still goes on.
  EXPECT_TRUE(waitUntil([this] { return _model->initialized(); }));
  navigator().setHomePageFactory([] { return std::make_unique<MainMenuView>(); });
  // Leaves exactly the main menu on the stack. Tests that leave a match later check for depth 1
  // and "mainMenuView".
  navigator().replaceAllByHome();
  if (withPlayMenu) {
    auto playMenu = std::make_unique<QWidget>();
    playMenu->setObjectName(QStringLiteral("play-menu"));
    navigator().push(std::move(playMenu), Navigator::kPlayRoute);
  }
  auto screen = std::make_unique<QWidget>();
  screen->setObjectName(QStringLiteral("chess-view"));
  // The raw pointer is taken before ownership moves to the navigator. It stays valid only while
  // that page remains on the stack.
  _screen = screen.get();
  navigator().push(std::move(screen));
  pumpEvents();
}

DialogHarness::~DialogHarness() {
  // The shell and its dialogs go first, while the model still exists. The event pump then runs
  // anything posted during teardown before the model is destroyed.
  _shell.reset();
  pumpEvents();
}

void DialogHarness::startTwoPlayerGame(std::initializer_list<std::string_view> moves) {
  // The player count must be set before newGame, so that the new game is two people at one
  // machine.
  _model->setPlayerCount(2);
  _model->newGame();
  play(moves);
}

void DialogHarness::play(std::initializer_list<std::string_view> moves) {
  for (std::string_view move : moves) {
    // ASSERT here only returns from play, not from the calling test. The failing move is streamed
    // into the message, and later moves are skipped.
    ASSERT_TRUE(playTaps(*_model, move)) << move;
  }
  pumpEvents();
}

bool DialogHarness::canPress(const QString& key) const {
  auto* button = find<RoundedButton>(key);
  // Visibility is judged relative to the shell, so a button counts as shown if it would be visible
  // once the shell is. It must also be enabled to be pressable.
  return button && button->isVisibleTo(_shell.get()) && button->isEnabled();
}

bool DialogHarness::press(const QString& key) {
  if (!canPress(key)) return false;
  find<RoundedButton>(key)->click();
  pumpEvents();
  return true;
}

QStringList DialogHarness::shownButtons() const {
  // Only the last route, the topmost dialog, is examined. With no dialog open, the list is empty.
  const QList<DialogRoute*> routes = _shell->dialogLayer()->routes();
  if (routes.isEmpty()) return {};
  QList<RoundedButton*> buttons = routes.back()->findChildren<RoundedButton*>();
  // Hidden buttons, for example an action the match does not allow, are dropped before sorting.
  buttons.erase(std::remove_if(buttons.begin(), buttons.end(),
                               [](RoundedButton* b) { return !b->isVisibleTo(b->window()); }),
                buttons.end());
  // The sort is by global top edge, so the keys read top to bottom. stable_sort keeps buttons at
  // the same height in findChildren order.
  std::stable_sort(buttons.begin(), buttons.end(), [](RoundedButton* a, RoundedButton* b) {
    return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
  });
  QStringList keys;
  for (RoundedButton* button : buttons) keys.append(button->objectName());
  return keys;
}

void DialogHarness::setLanguage(const QString& code) {
  // The code is turned into a QLocale, so "ar" selects the Arabic localizations and right-to-left
  // layout.
  _shell->uiContext()->setLocalizations(lookupAppLocalizations(QLocale(code)));
}

void DialogHarness::setTheme(const QString& name) {
  // Names are compared exactly. An unknown name leaves the current theme in place without any
  // error, and if names repeat, the last match wins.
  for (const AppTheme& theme : appThemes()) {
    if (theme.name == name) _shell->uiContext()->setTheme(theme);
  }
}

}  // namespace zorvathan::testing
