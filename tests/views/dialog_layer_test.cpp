/*
 * Checks DialogLayer, the per-window stack of modal routes. open and openFor add a route holding
 * the content and return a task whose result is set when the route closes. DialogLayer::close,
 * called with any widget inside a route, closes that route with an optional value. A barrier click
 * or Escape closes it without a value, but only when the dialog is barrier-dismissible. The
 * fixture turns transitions off, and only the fading test turns them back on.
 */
#include "ui/shell/dialog_layer.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "support/widget_test_support.h"

namespace zorvathan {
namespace {

using testing::pumpEvents;
using testing::start;

// A panel in the middle of the window that takes its own clicks, like a dialog frame does.
std::unique_ptr<QWidget> dialogContent(const QString& key) {
  auto content = std::make_unique<QWidget>();
  content->setObjectName(key);
  auto* panel = new QPushButton(QStringLiteral("OK"), content.get());
  panel->setObjectName(key + QStringLiteral("-panel"));
  // The panel covers only 150..250 by 100..150 of the 400 × 300 window. A click at (10, 10)
  // therefore lands on the route's barrier, not on the panel.
  panel->setGeometry(150, 100, 100, 50);
  return content;
}

class DialogLayerTest : public ::testing::Test {
 protected:
  DialogLayerTest() {
    window.resize(400, 300);
    window.show();
    // of gives the window's layer, and the fixture keeps the pointer for each test.
    layer = DialogLayer::of(&window);
    layer->setTransitionDuration(0);
  }

  QWidget window;
  DialogLayer* layer;
};

TEST_F(DialogLayerTest, ClosingFromInsideGivesTheValue) {
  auto result = start(layer->openFor<bool>(dialogContent("confirm")));
  auto* panel = window.findChild<QWidget*>("confirm-panel");
  ASSERT_NE(panel, nullptr);
  // close works from a widget nested in the route and returns true when it found a route to close.
  EXPECT_TRUE(DialogLayer::close(panel, QVariant(true)));
  pumpEvents();
  ASSERT_TRUE(result->done());
  // *value is the optional the dialog ended with: true here, and empty when the dialog was
  // dismissed.
  EXPECT_EQ(*result->value, std::optional<bool>(true));
  // After closing, the content is deleted, and the layer hides once no route is left.
  EXPECT_EQ(window.findChild<QWidget*>("confirm"), nullptr);
  EXPECT_FALSE(layer->isVisible());
}

struct DismissCase {
  const char* name;
  bool barrierDismissible;
  bool useEscape;
  bool expectClosed;
};

class DialogDismissTest : public DialogLayerTest,
                          public ::testing::WithParamInterface<DismissCase> {};

TEST_P(DialogDismissTest, BarrierAndEscapeFollowTheDismissibleFlag) {
  const DismissCase& c = GetParam();
  auto result = start(layer->open(dialogContent("alert"), c.barrierDismissible));
  ASSERT_EQ(layer->routes().size(), 1);
  DialogRoute* route = layer->routes().front();
  if (c.useEscape) {
    QTest::keyClick(route, Qt::Key_Escape);
  } else {
    // The click goes to whatever child lies at (10, 10), falling back to the route itself, so the
    // event reaches the widget a real click would hit.
    QTest::mouseClick(route->childAt(10, 10) ? route->childAt(10, 10) : route, Qt::LeftButton, {},
                      QPoint(10, 10));
  }
  pumpEvents();
  EXPECT_EQ(result->done(), c.expectClosed);
  if (c.expectClosed) {
    EXPECT_FALSE(result->value->has_value());
  } else {
    // A route that ignored the dismissal is closed here, so the test never ends with a dialog
    // still open.
    DialogLayer::close(route);
  }
  pumpEvents();
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogDismissTest,
                         ::testing::Values(DismissCase{"tap", true, false, true},
                                           DismissCase{"escape", true, true, true},
                                           DismissCase{"tapIgnored", false, false, false},
                                           DismissCase{"escapeIgnored", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogLayerTest, AClickOnThePanelDoesNotDismiss) {
  auto result = start(layer->open(dialogContent("alert")));
  auto* panel = window.findChild<QWidget*>("alert-panel");
  QTest::mouseClick(panel, Qt::LeftButton);
  pumpEvents();
  EXPECT_FALSE(result->done());
  DialogLayer::close(panel);
  pumpEvents();
  EXPECT_TRUE(result->done());
}

TEST_F(DialogLayerTest, SeveralDialogsCloseIndependently) {
  auto first = start(layer->open(dialogContent("first")));
  auto second = start(layer->open(dialogContent("second")));
  EXPECT_EQ(layer->routes().size(), 2);
  // Escape reaches the top dialog only.
  QTest::keyClick(layer->routes().back(), Qt::Key_Escape);
  pumpEvents();
  EXPECT_TRUE(second->done());
  EXPECT_FALSE(first->done());
  // An untyped open reports the closing QVariant, here the string "a", as its result.
  DialogLayer::close(window.findChild<QWidget*>("first-panel"), QVariant(QStringLiteral("a")));
  pumpEvents();
  ASSERT_TRUE(first->done());
  EXPECT_EQ((*first->value)->toString(), "a");
}

TEST_F(DialogLayerTest, ResultCompletesWhenClosingStartsAndTheTransitionRunsItsCourse) {
  layer->setTransitionDuration(DialogLayer::kDefaultTransitionMs);
  auto result = start(layer->open(dialogContent("slow")));
  QPointer<QWidget> content = window.findChild<QWidget*>("slow");
  ASSERT_TRUE(content);
  EXPECT_FALSE(content->isVisible());  // a snapshot is drawn while it fades in
  EXPECT_TRUE(testing::pumpUntil([&] { return content->isVisible(); }));
  // The result completes as soon as closing starts, but the content is deleted only when the
  // fade-out ends.
  DialogLayer::close(content, QVariant(1));
  pumpEvents();
  EXPECT_TRUE(result->done());
  EXPECT_FALSE(content.isNull());  // fading out
  EXPECT_TRUE(testing::pumpUntil([&] { return content.isNull(); }));
}

TEST_F(DialogLayerTest, ClosingTheWindowEndsAnOpenDialog) {
  auto host = std::make_unique<QWidget>();
  host->resize(200, 200);
  auto result = start(DialogLayer::of(host.get())->open(dialogContent("orphan")));
  // Destroying the host, and its layer with it, completes the open dialog's task instead of
  // leaving it pending.
  host.reset();
  pumpEvents();
  EXPECT_TRUE(result->done());
}

}  // namespace
}  // namespace zorvathan
