/*
 * Implements the helpers that the library screen tests share. They await coroutine tasks by
 * pumping the event loop, and write or wipe rows of the saved-games SQLite file through a separate
 * connection. They also build game states the way an import builds them. ScreenHarness hosts an
 * AppShell window in which tests push screens, click widgets, answer dialogs and take screenshots.
 * Every store helper goes through rawStore, which first lets the application's store create the
 * file and only then opens its own connection. The harness destructor tears down the shell first,
 * then disposes the model and waits for the store's queued work.
 */
#include "library_test_support.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "core/persistence/game_state_storage.h"
#include "core/persistence/saved_games_database.h"
#include "core/settings/app_themes.h"
#include "l10n/localization_lookup.h"
#include "ui/kit/custom_dialog.h"
#include "ui/kit/text_block.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/navigator.h"
#include "ui/shell/overlay_layer.h"
#include "ui/shell/ui_context.h"

namespace zorvathan::testing {

namespace {

// A second connection to the store's file, for rows the application itself would never write.
QSqlDatabase rawStore() {
  // One fixed connection name, so at most one raw connection exists and it is reused while its
  // file path still matches.
  const QString name = QStringLiteral("library-tests-raw");
  const QString path = SavedGamesDatabase::defaultFilePath();
  // Each test has its own home, so a connection made by an earlier test names another file.
  if (QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).databaseName() != path) {
    QSqlDatabase::removeDatabase(name);
  }
  if (!QSqlDatabase::contains(name)) {
    // The application's store creates the file and its table on first use.
    awaitValue(GameStateStorage::listSavedGameDescriptors());
    // If open fails, the handle is still returned, so the later queries fail with their own error
    // messages.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
  }
  return QSqlDatabase::database(name);
}

}  // namespace

// A timeout fails the test through EXPECT only, so the test goes on and the task may still be
// pending.
void awaitDone(QCoro::Task<> task, int limitMs) {
  auto running = start(std::move(task));
  EXPECT_TRUE(pumpUntil([&] { return running->done(); }, limitMs));
}

void clearSavedGames() {
  QSqlQuery query(rawStore());
  // Removes every row, autosaves included; the table itself stays.
  EXPECT_TRUE(query.exec(QStringLiteral("DELETE FROM saved_games")))
      << query.lastError().text().toStdString();
}

void insertSavedRow(const QString& id, bool isAutosave, qint64 savedAtMs,
                    std::optional<QString> customName, const QString& stateText) {
  QSqlQuery query(rawStore());
  // INSERT OR REPLACE: a row with an existing id overwrites that row instead of failing.
  query.prepare(
      QStringLiteral("INSERT OR REPLACE INTO saved_games (id, is_autosave, saved_at_ms, "
                     "custom_name, state_json) VALUES (?, ?, ?, ?, ?)"));
  query.addBindValue(id);
  // The autosave flag is stored as 1 or 0.
  query.addBindValue(isAutosave ? 1 : 0);
  query.addBindValue(savedAtMs);
  // A null QString variant binds SQL NULL, so std::nullopt gives a row with no custom name rather
  // than an empty one.
  query.addBindValue(customName ? QVariant(*customName) : QVariant(QMetaType(QMetaType::QString)));
  query.addBindValue(stateText);
  EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
}

// Runs any statement unchecked, so tests can write rows or damage the table in ways the
// application never would.
void runSavedGamesSql(const QString& statement) {
  QSqlQuery query(rawStore());
  EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
}

void insertSavedGame(const QString& id, bool isAutosave, qint64 savedAtMs,
                     std::optional<QString> customName, const StateMap& state) {
  // The state map is stored as the text of its dump() in the state_json column.
  insertSavedRow(id, isAutosave, savedAtMs, std::move(customName),
                 QString::fromStdString(state.dump()));
}

StateMap gameState(const std::vector<const char*>& moves, int playerCount, bool finished) {
  ImportedGameInputs inputs;
  // Each coordinate string such as "e2e4" goes through the store's own move parser.
  for (const char* move : moves) inputs.moves.push_back(GameStateStorage::parseMoveString(move));
  inputs.playerCount = playerCount;
  inputs.finished = finished;
  StateMap state = GameStateStorage::buildImportedGameState(inputs);
  // Drops the "__importedGame" entry, so the row holds the imported state without it.
  state.erase("__importedGame");
  return state;
}

ScreenHarness::ScreenHarness(std::unique_ptr<AppModel> model, QSize size)
    : _model(model ? std::move(model) : std::make_unique<AppModel>()),
      _shell(std::make_unique<AppShell>()) {
  _shell->setAppModel(_model.get());
  // Zero transitions let pushes and pops finish within a few event rounds. A 60-second notice time
  // keeps a notice from vanishing mid-test.
  _shell->navigator()->setTransitionDuration(0);
  DialogLayer::of(_shell.get())->setTransitionDuration(0);
  OverlayLayer::of(_shell.get())->setNoticeDurationMs(60000);
  // English is set before the window is shown, so the first build already has texts.
  setLanguage(QStringLiteral("en"));
  _shell->uiContext()->setTheme(_model->theme());
  _shell->resize(size);
  _shell->show();
  // The navigator needs a first page under the screens the tests push.
  _shell->navigator()->replaceAll(std::make_unique<QWidget>());
  pumpEvents(10);
}

ScreenHarness::~ScreenHarness() {
  // The shell goes first, so the screens given this model are gone before the model is disposed.
  _shell.reset();
  pumpEvents(10);
  _model->dispose();
  // The store runs its work one job after another: this listing ends after every job a screen
  // started, so that none is still running when the application goes.
  awaitValue(GameStateStorage::listSavedGameDescriptors());
}

void ScreenHarness::setLanguage(const QString& languageCode) {
  // Texts are looked up for the locale; the pump lets widgets rebuild with them.
  _shell->uiContext()->setLocalizations(lookupAppLocalizations(QLocale(languageCode)));
  pumpEvents(10);
}

void ScreenHarness::setTheme(const QString& themeName) {
  // Names must match exactly. An unknown name leaves the current theme, and if two themes share a
  // name the later one applies.
  for (const AppTheme& theme : appThemes()) {
    if (theme.name == themeName) _shell->uiContext()->setTheme(theme);
  }
  pumpEvents(10);
}

bool ScreenHarness::click(const QString& name) {
  // Widgets a rebuild just added are shown by a queued call.
  pumpEvents(10);
  // find prefers a shown widget. A hidden or missing one returns false without clicking.
  auto* widget = find(name);
  if (!widget || !widget->isVisible()) return false;
  // Clicks the widget's centre, in its own coordinates.
  QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
  pumpEvents(20);
  return true;
}

void ScreenHarness::tapAt(QWidget* widget, QPoint point) {
  // The point is mapped into the window and childAt picks the deepest widget there. The click
  // reaches whatever lies at that spot, which may not be widget itself; it falls back to the
  // window when nothing is there.
  const QPoint inWindow = widget->mapTo(widget->window(), point);
  QWidget* target = widget->window()->childAt(inWindow);
  if (!target) target = widget->window();
  QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(widget->window(), inWindow));
  pumpEvents(20);
}

int ScreenHarness::openDialogs() const {
  return int(DialogLayer::of(_shell.get())->routes().size());
}

QString ScreenHarness::alertMessage() const {
  const auto routes = DialogLayer::of(_shell.get())->routes();
  // The top dialog is the last route; the result is empty when there is no dialog or it has no
  // message block.
  if (routes.isEmpty()) return {};
  auto* message = routes.last()->findChild<TextBlock*>(QStringLiteral("custom-alert-message"));
  return message ? message->text() : QString();
}

bool ScreenHarness::pressAlertAction(int index) {
  const auto routes = DialogLayer::of(_shell.get())->routes();
  if (routes.isEmpty()) return false;
  auto* button =
      routes.last()->findChild<QWidget*>(QStringLiteral("custom-alert-action-%1").arg(index));
  if (!button) return false;
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
  pumpEvents(20);
  return true;
}

void ScreenHarness::screenshot(const QString& name) {
  const QString dir = qEnvironmentVariable("ZORVATHAN_SCREENSHOT_DIR");
  // Without the variable nothing is written, but the test's checks still run.
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  // Pumping before grab lets pending layouts and repaints reach the picture.
  pumpEvents(50);
  _shell->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

}  // namespace zorvathan::testing
