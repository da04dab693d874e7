/*
 * Builds a fresh application window for each screen test on a preferences file that is cleared
 * first, then offers helpers to push pages, resize, save screenshots, check text layout and click.
 * After every step the event loop is pumped, so layout and asynchronous work have settled before
 * the test looks. restart rebuilds the window from the file on disk, keeping the current window
 * size.
 */
#include "screens_fixture.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QFile>
#include <QTest>

#include "core/platform/preferences_store.h"
#include "ui/kit/text_block.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/navigator.h"
#include "ui/shell/overlay_layer.h"

namespace zorvathan::testing {

void ScreensTest::clearPreferences() {
  PreferencesStore& store = PreferencesStore::instance();
  // Removing the file alone is not enough; reload empties the values the store still holds in
  // memory.
  QFile::remove(store.filePath());
  store.reload();
}

void ScreensTest::SetUp() {
  clearPreferences();
  restart();
}

void ScreensTest::TearDown() {
  // The window is destroyed before the pump, so deleteLater work runs before the next test starts.
  _root.reset();
  pumpEvents();
}

void ScreensTest::restart() {
  // The first start uses 1280x800; later restarts keep the size the test set.
  const QSize size = _root ? _root->size() : QSize(1280, 800);
  // The old root is destroyed and its events drained before a new one is built, so two windows
  // never exist at once.
  _root.reset();
  pumpEvents();
  // A restart reads the file, not what the store still holds in memory.
  PreferencesStore::instance().reload();
  _root = std::make_unique<AppRoot>(std::make_unique<AppModel>());
  // Zero-length transitions make pushes and dialogs finish within the short pump that follows.
  _root->navigator().setTransitionDuration(0);
  DialogLayer::of(&_root->shell())->setTransitionDuration(0);
  _root->resize(size);
  _root->show();
  pumpEvents(10);
}

QWidget* ScreensTest::push(std::unique_ptr<QWidget> page) {
  QWidget* pushed = page.get();
  [[maybe_unused]] auto shown = _root->navigator().push(std::move(page));
  pumpEvents(30);
  return pushed;
}

void ScreensTest::resize(int width, int height) {
  _root->resize(width, height);
  pumpEvents(30);
}

void ScreensTest::screenshot(const QString& name) {
  const QString dir = qEnvironmentVariable("ZORVATHAN_SCREENSHOT_DIR");
  // Without the environment variable no files are written, so normal runs only pump and check.
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  pumpEvents(60);
  _root->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void expectNothingCutOff(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  const QRect window = widget->window()->rect();
  for (TextBlock* text : widget->findChildren<TextBlock*>()) {
    if (!text->isVisibleTo(widget->window()) || text->text().isEmpty()) continue;
    // The extra pixel allows for rounding between the height a text block has and the height its
    // width needs.
    EXPECT_GE(text->height() + 1, text->heightForWidth(text->width()))
        << text->text().toStdString() << " is cut off";
    const QRect box(text->mapTo(widget->window(), QPoint(0, 0)), text->size());
    // Texts inside scrolling areas may lie below the fold; the others must be in the window.
    bool scrolled = false;
    // Every ancestor is checked, not just the direct parent, since scroll areas may lie several
    // levels up.
    for (QWidget* w = text->parentWidget(); w; w = w->parentWidget()) {
      if (qobject_cast<QAbstractScrollArea*>(w)) scrolled = true;
    }
    if (!scrolled) {
      EXPECT_TRUE(window.contains(box)) << text->text().toStdString() << " is outside the window";
    }
  }
}

void click(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  pumpEvents(10);
}

}  // namespace zorvathan::testing
