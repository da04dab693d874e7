/*
 * Drives the whole application window in widget tests. RootFixture owns an AppRoot built from a
 * model and an update service, with page and dialog transitions set to zero so navigation finishes
 * while events are pumped. reachMainMenu and press wait with pumpUntil, because pages build their
 * content later. The free functions do the same dialog work on a bare AppShell: they press a
 * button or read the texts in the top dialog, and choose a segment in a picker.
 */
#include "support/root_fixture.h"

#include <QAbstractButton>
#include <QTcpServer>
#include <QTest>

#include "core/platform/linux_update_service.h"
#include "support/widget_test_support.h"
#include "ui/kit/game_segmented_control.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/text_block.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_layer.h"

namespace zorvathan::testing {

namespace {

// Port 0 lets the system pick a free loopback port, which is closed again at once, so the update
// check aims at a port with no listener and its connections are refused.
QString refusingOrigin() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

}  // namespace

RootFixture::RootFixture(std::unique_ptr<EngineGateway> engine, QString updateOrigin, QSize size)
    : RootFixture(AppModelServices{.engine = std::move(engine)}, std::move(updateOrigin), size) {}

RootFixture::RootFixture(AppModelServices services, QString updateOrigin, QSize size) {
  auto model = std::make_unique<AppModel>(std::move(services));
  auto update =
      std::make_unique<LinuxUpdateService>(updateOrigin.isEmpty() ? refusingOrigin() : updateOrigin,
                                           nullptr, [] { return QStringLiteral("1.3.1"); });
  _root = std::make_unique<AppRoot>(std::move(model), std::move(update));
  _root->navigator().setTransitionDuration(0);
  _root->shell().dialogLayer()->setTransitionDuration(0);
  _root->resize(size);
  _root->show();
}

RootFixture::~RootFixture() {
  // The root goes first, then 10 ms of events let its deferred deletions finish within this test.
  _root.reset();
  pumpEvents(10);
}

void RootFixture::reachMainMenu() {
  pumpUntil([&] { return model().initialized(); }, 5000);
  pumpUntil([&] { return current() != nullptr; }, 5000);
  // A first run shows onboarding instead of the menu; skipping it leads to mainMenuView.
  if (current()->objectName() == QStringLiteral("onboardingView")) {
    press(QStringLiteral("skipOnboarding"));
    pumpUntil(
        [&] { return current() && current()->objectName() == QStringLiteral("mainMenuView"); },
        5000);
  }
  // The menu counts as reached only once its play button exists.
  pumpUntil([&] { return find<QWidget>(QStringLiteral("main-menu-play")) != nullptr; }, 5000);
}

bool RootFixture::press(const QString& name) {
  // Screens build their content after a frame; wait for the button to be there and shown.
  QAbstractButton* found = nullptr;
  pumpUntil(
      [&] {
        QList<DialogRoute*> routes = _root->shell().dialogLayer()->routes();
        // An open dialog covers the page, so the newest dialog route is searched first.
        QWidget* scope = routes.isEmpty() ? current() : static_cast<QWidget*>(routes.back());
        if (!scope) return false;
        for (auto* button : scope->findChildren<QAbstractButton*>(name)) {
          // Hidden or disabled buttons are passed over, and the first match that is shown and
          // enabled is clicked.
          if (button->isVisibleTo(scope) && button->isEnabled()) {
            found = button;
            return true;
          }
        }
        return false;
      },
      2000);
  // After 2000 ms with no such button, nothing is clicked.
  if (!found) return false;
  QTest::mouseClick(found, Qt::LeftButton);
  return true;
}

bool RootFixture::pressDialogButton(const QString& label) {
  return testing::pressDialogButton(_root->shell(), label);
}

QStringList RootFixture::dialogTexts() {
  return testing::dialogTexts(_root->shell());
}

int RootFixture::openDialogs() {
  return int(_root->shell().dialogLayer()->routes().size());
}

void showBareShell(AppShell& shell, AppModel& model, QSize size) {
  shell.setAppModel(&model);
  shell.navigator()->setTransitionDuration(0);
  DialogLayer::of(&shell)->setTransitionDuration(0);
  shell.navigator()->setHomePageFactory([] {
    auto home = std::make_unique<QWidget>();
    home->setObjectName(QStringLiteral("home"));
    return home;
  });
  shell.navigator()->replaceAllByHome();
  shell.resize(size);
  shell.show();
}

bool pressDialogButton(AppShell& shell, const QString& label) {
  QList<DialogRoute*> routes = shell.dialogLayer()->routes();
  if (routes.isEmpty()) return false;
  // Only the newest dialog is searched, and only the first button whose label matches exactly is
  // clicked.
  for (auto* button : routes.back()->findChildren<RoundedButton*>()) {
    if (button->label() != label) continue;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
  }
  return false;
}

QStringList dialogTexts(AppShell& shell) {
  QStringList texts;
  QList<DialogRoute*> routes = shell.dialogLayer()->routes();
  if (routes.isEmpty()) return texts;
  // The texts come in findChildren order.
  for (auto* block : routes.back()->findChildren<TextBlock*>()) texts.append(block->text());
  return texts;
}

bool chooseSegment(QWidget* scope, const QString& pickerName, int index) {
  GameSegmentedControl* control = nullptr;
  pumpUntil(
      [&] {
        for (auto* picker : scope->findChildren<QWidget*>(pickerName)) {
          auto* candidate = picker->findChild<GameSegmentedControl*>();
          // Only a control that is shown and laid out (width above 0) has segment rectangles worth
          // clicking.
          if (candidate && candidate->isVisible() && candidate->width() > 0) {
            control = candidate;
            return true;
          }
        }
        return false;
      },
      2000);
  if (!control) return false;
  // Clicks the centre of segment `index`; for index 0 that is the centre of the first segment.
  QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(index).center().toPoint());
  pumpEvents(10);
  return true;
}

}  // namespace zorvathan::testing
