/*
 * Renders each game dialog from one table of cases, in two themes and two languages, then checks
 * the layout and saves a screenshot of each. A second test opens and closes every dialog with real
 * transitions and checks that Qt printed no QPainter warnings. Each RenderCase pairs a game setup
 * with a coroutine that opens one dialog over the harness screen. keep lets that dialog task run
 * without the test waiting for it. PainterMessages swaps in its own Qt message handler and
 * collects QPainter lines in a mutex-guarded static list, which the second test drains before and
 * after each dialog.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QMutex>
#include <QPixmap>
#include <functional>

#include "dialog_harness.h"
#include "support/game_test_support.h"
#include "support/recording_network_match_peer.h"
#include "support/widget_test_support.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/text_block.h"
#include "ui/screens/game/chess_view_dialogs.h"
#include "ui/screens/game/history_actions.h"
#include "ui/screens/game/promotion_dialog.h"

namespace zorvathan {
namespace {

using testing::DialogHarness;
using testing::pumpEvents;
using testing::pumpUntil;
using testing::start;

// name goes into the trace and the screenshot file name. prepare runs fully before open is called
// on the same harness.
struct RenderCase {
  const char* name;
  std::function<void(DialogHarness&)> prepare;
  std::function<QCoro::Task<>(DialogHarness&)> open;
};

// The dialog task is moved into the parameter of a wrapping coroutine that awaits it. The
// wrapper's own returned Task is thrown away.
void keep(QCoro::Task<> task) {
  // The dialogs stay open until the harness goes; nobody waits for them.
  [](QCoro::Task<> inner) -> QCoro::Task<> { co_await std::move(inner); }(std::move(task));
}

std::vector<RenderCase> renderCases() {
  // Fool's mate: after these four moves White is checkmated, so the result dialog has a finished
  // game to report.
  const auto foolsMate = [](DialogHarness& h) {
    h.startTwoPlayerGame({"f2f3", "e7e5", "g2g4", "d8h4"});
  };
  const auto twoMoves = [](DialogHarness& h) { h.startTwoPlayerGame({"e2e4", "e7e5"}); };
  return {
      {"result", foolsMate,
       [](DialogHarness& h) { return showGameResultDialog(h.screen(), h.model(), {}); }},
      {"save", twoMoves,
       [](DialogHarness& h) { return showSaveGameDialog(h.screen(), h.model()); }},
      {"exit", twoMoves, [](DialogHarness& h) { return showExitDialog(h.screen()); }},
      {"exitLan",
       [](DialogHarness& h) {
         h.startTwoPlayerGame({"e2e4"});
         // Our offer is pending: Offer Draw shown disabled.
         h.model().configureNetworkMatch(
             NetworkMatchSetup::lan(false, std::nullopt,
                                    std::make_shared<testing::RecordingNetworkMatchPeer>()),
             false);
         // The offer's task is held only in this local. The comment above relies on the offer
         // still being pending when the exit dialog opens.
         [[maybe_unused]] QCoro::Task<> offering = h.model().submitDrawOffer();
       },
       [](DialogHarness& h) { return showExitDialog(h.screen()); }},
      {"saveBeforeExit", foolsMate,
       [](DialogHarness& h) { return showSaveBeforeExitDialog(h.screen(), h.model()); }},
      {"drawOffer",
       [](DialogHarness& h) {
         h.startTwoPlayerGame({"e2e4"});
         auto server = std::make_shared<testing::RecordingNetworkMatchPeer>();
         h.model().configureNetworkMatch(
             NetworkMatchSetup::online(std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                       server),
             false);
         // Delivers a peer draw offer with event id 1, so the online draw-offer dialog has an
         // offer to show.
         emit server->drawOffered(1);
       },
       [](DialogHarness& h) { return showOnlineDrawOfferDialog(h.screen(), h.model(), {}); }},
      {"promotion",
       [](DialogHarness& h) {
         h.model().setPlayerCount(2);
         // A black pawn stands on a2 with Black to move, so the a2a1 move below reaches the last
         // rank and calls for a promotion choice.
         CustomGameSetup setup = testing::setupFromFen("4k3/8/8/8/8/8/p7/4K3 b - - 0 1");
         setup.rulesProfile = ZorvathanRulesProfile::variant;
         setup.whiteOrthodoxStart = true;
         setup.blackOrthodoxStart = false;
         h.model().newCustomGame(setup);
         h.play({"a2a1"});
       },
       [](DialogHarness& h) { return showPromotionDialog(h.screen(), h.model()); }},
      {"historyActions", twoMoves,
       [](DialogHarness& h) { return MoveHistoryActions::showDialog(h.screen()); }},
  };
}

// Every dialog in a dark and a light theme, in English and in Arabic (right to left): the
// pictures go to /tmp/zorvathan_dialog_renders for a look; the checks catch what a look would:
// nothing of the panel outside the window, no text cut short, no two rows overlapping.
TEST(DialogRenders, EveryDialogFitsInBothThemesAndDirections) {
  // On Linux, QDir::temp() is normally /tmp. mkpath creates the folder if it is missing, and its
  // result is not checked.
  const QString folder = QDir::temp().filePath(QStringLiteral("zorvathan_dialog_renders"));
  QDir().mkpath(folder);
  for (const RenderCase& c : renderCases()) {
    // The names must match entries in appThemes(). Otherwise setTheme silently keeps the default,
    // and both renders would look alike.
    for (const char* theme : {"Ocean", "Paper"}) {
      for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(std::string(c.name) + " " + theme + " " + language);
        // A new harness for every combination, so no game, match or open dialog carries over from
        // one render to the next.
        DialogHarness harness;
        // Theme and language are set before prepare and open, so the dialog is built in them from
        // the start.
        harness.setTheme(QString::fromLatin1(theme));
        harness.setLanguage(QString::fromLatin1(language));
        c.prepare(harness);
        keep(c.open(harness));
        pumpEvents(50);
        // Exactly one dialog must be open; otherwise the checks on the top route would measure the
        // wrong panel.
        ASSERT_EQ(harness.openDialogs(), 1);
        // Piece pictures load in the background.
        pumpUntil([&] {
          for (auto* option : harness.dialogs().findChildren<PromotionOption*>()) {
            if (!option->pictureLoaded()) return false;
          }
          return true;
        });
        pumpEvents(20);
        DialogRoute* route = harness.dialogs().routes().back();
        const QRect window = harness.shell().rect();
        QList<QWidget*> rows;
        // Rows are the visible text blocks that are not a button's own label, plus buttons and
        // promotion options. Layout containers are left out, since they overlap their children by
        // design.
        for (QWidget* w : route->findChildren<QWidget*>()) {
          if (!w->isVisibleTo(route)) continue;
          if (qobject_cast<TextBlock*>(w) && !qobject_cast<RoundedButton*>(w->parentWidget())) {
            rows.append(w);
            // A text block shorter than the height its width needs would cut off its last lines.
            EXPECT_GE(w->height(), w->heightForWidth(w->width())) << w->objectName().toStdString();
          } else if (qobject_cast<RoundedButton*>(w) || qobject_cast<PromotionOption*>(w)) {
            rows.append(w);
          }
        }
        ASSERT_FALSE(rows.isEmpty());
        for (int i = 0; i < rows.size(); ++i) {
          // The rectangle is mapped into shell coordinates so it can be compared with
          // shell().rect(), which starts at (0,0).
          const QRect a(rows[i]->mapTo(&harness.shell(), QPoint()), rows[i]->size());
          EXPECT_TRUE(window.contains(a)) << rows[i]->objectName().toStdString();
          // Each pair is checked once. For example, 5 rows give 10 intersection checks.
          for (int j = i + 1; j < rows.size(); ++j) {
            const QRect b(rows[j]->mapTo(&harness.shell(), QPoint()), rows[j]->size());
            EXPECT_FALSE(a.intersects(b)) << rows[i]->objectName().toStdString() << " / "
                                          << rows[j]->objectName().toStdString();
          }
        }
        const QPixmap picture = harness.shell().grab();
        EXPECT_TRUE(
            picture.save(QStringLiteral("%1/%2_%3_%4.png")
                             .arg(folder, QString::fromLatin1(c.name), QString::fromLatin1(theme),
                                  QString::fromLatin1(language))));
        // Drops any network match the case attached, before the harness and its model are
        // destroyed.
        harness.model().clearNetworkMatch(false);
      }
    }
  }
}

// Messages of Qt's painting while a test runs; the handler is the test's own.
class PainterMessages {
 public:
  // The handler it replaces is kept and restored in the destructor, so the swap lasts exactly as
  // long as this object.
  PainterMessages() { _previous = qInstallMessageHandler(&PainterMessages::record); }
  ~PainterMessages() { qInstallMessageHandler(_previous); }

  static QStringList taken() {
    QMutexLocker lock(&mutex());
    // Returns the collected messages and leaves the list empty under the same lock. Calling it
    // without using the result simply discards earlier messages.
    return std::exchange(messages(), {});
  }

 private:
  static void record(QtMsgType, const QMessageLogContext&, const QString& message) {
    // Messages without "QPainter" are dropped and are not passed to the previous handler, so other
    // Qt output is silenced while this is installed.
    if (!message.contains(QLatin1String("QPainter"))) return;
    QMutexLocker lock(&mutex());
    messages().append(message);
  }
  // Function-local statics, because record has to be a plain function pointer for
  // qInstallMessageHandler and cannot reach an instance.
  static QMutex& mutex() {
    static QMutex instance;
    return instance;
  }
  static QStringList& messages() {
    static QStringList instance;
    return instance;
  }

  QtMessageHandler _previous = nullptr;
};

// Panels with shadows hold buttons with shadows: opening and closing every dialog, with its
// transitions, in a window that paints, must not make Qt paint one device with two painters.
TEST(DialogRenders, DialogsOpenAndCloseWithoutPainterWarnings) {
  PainterMessages painterMessages;
  int opened = 0;
  for (const RenderCase& c : renderCases()) {
    for (const char* theme : {"Ocean", "Paper"}) {
      SCOPED_TRACE(std::string(c.name) + " " + theme);
      DialogHarness harness;
      harness.setTheme(QString::fromLatin1(theme));
      // Overrides the harness's zero duration, so the opening and closing transitions really paint
      // in between frames.
      harness.dialogs().setTransitionDuration(60);
      c.prepare(harness);
      pumpEvents(20);
      // Discards anything painted while the game was being prepared, so only the dialog's own open
      // and close are judged.
      PainterMessages::taken();
      keep(c.open(harness));
      ASSERT_TRUE(pumpUntil([&] { return harness.dialogs().routes().size() == 1; }));
      // Through the opening transition and a few frames of the open dialog.
      pumpEvents(150);
      // Forces an immediate, synchronous paint of the whole window while the dialog is open.
      harness.shell().repaint();
      harness.dialogs().routes().back()->close(std::nullopt);
      ASSERT_TRUE(
          pumpUntil([&] { return harness.dialogs().findChildren<DialogRoute*>().isEmpty(); }));
      pumpEvents(20);
      ++opened;
      const QStringList messages = PainterMessages::taken();
      EXPECT_TRUE(messages.isEmpty())
          << messages.size() << " messages, the first: " << messages.value(0).toStdString();
      harness.model().clearNetworkMatch(false);
    }
  }
  // With 8 cases and 2 themes, a full run counts 16 iterations.
  EXPECT_GE(opened, 12);
}

}  // namespace
}  // namespace zorvathan
