/*
 * Shows the state of a mistake-puzzle session beside its board, along with the controls for it.
 * The panel keeps a QPointer to the session and rebuilds its whole column from scratch whenever
 * the session emits changed, the stored-puzzle count changes, or the UI context changes; a context
 * change queues only one rebuild. Buttons and promotion tiles call the session's reveal, next and
 * promote through their own QPointer copies, so nothing is called on a deleted session. When a
 * one-puzzle session is done, the last button calls onClose. statusText and statusColor map each
 * session status to the status line's text and colour.
 */
#include "ui/screens/library/mistake_puzzle_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "core/analysis/mistake_puzzles.h"
#include "core/game/mistake_puzzle_session.h"
#include "l10n/app_localizations.h"
#include "rules/chess_piece.h"
#include "ui/kit/library_screen_frame.h"
#include "ui/kit/mistake_puzzle_board.h"
#include "ui/kit/review_mark_style.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// Both colours pass through theme.legible before they are drawn.
constexpr QRgb kRed = 0xFFF07070;
constexpr QRgb kGreen = 0xFF7ECF7E;

// One promotion choice: the piece in the colour of the side to move on a faint tile.
class PromotionTile : public QWidget {
 public:
  // Tapping the tile calls onTap; the object name carries the piece's asset name, so each choice
  // can be found by name.
  PromotionTile(ChessPieceType type, Player side, std::function<void()> onTap)
      : _type(type), _side(side), _onTap(std::move(onTap)) {
    setFixedSize(42, 42);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("mistake-puzzle-promote-%1")
                      .arg(QString::fromStdString(pieceTypeToSvgAssetName(type))));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(0x0DFFFFFF));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
    ChessPiece piece;
    piece.type = _type;
    piece.player = _side;
    // The piece is 33.6 pixels in the 42-pixel tile and centred: (42 - 33.6) / 2 = 4.2 on each
    // side.
    const double side = 33.6;
    drawPiecePicture(painter, QRectF((42 - side) / 2, (42 - side) / 2, side, side),
                     pieceThemeFor(this), piece);
  }
  // A press arms the tile only for the left button; a press with any other button disarms it.
  void mousePressEvent(QMouseEvent* event) override { _armed = event->button() == Qt::LeftButton; }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A release fires only when the press was armed and the pointer is still inside the tile, so
    // dragging off cancels the tap.
    const bool tapped = _armed && rect().contains(event->position().toPoint());
    _armed = false;
    if (tapped && _onTap) _onTap();
  }

 private:
  ChessPieceType _type;
  Player _side;
  std::function<void()> _onTap;
  bool _armed = false;
};

QString statusText(const AppLocalizations& texts, const MistakePuzzleSession& session) {
  // The session's shown notation, or an empty string when it has none, fills the message for every
  // status except waiting.
  const QString shown = QString::fromStdString(session.shownNotation().value_or(std::string()));
  switch (session.status()) {
    case MistakePuzzleStatus::waiting:
      // While waiting, the prompt names the move that was played in the game.
      return texts.mistakePuzzlePrompt(QString::fromStdString(session.puzzle().played));
    case MistakePuzzleStatus::checking: return texts.mistakePuzzleChecking(shown);
    case MistakePuzzleStatus::wrong: return texts.mistakePuzzleWrong(shown);
    case MistakePuzzleStatus::solved: return texts.mistakePuzzleSolved(shown);
    case MistakePuzzleStatus::revealed: return texts.mistakePuzzleAnswer(shown);
    case MistakePuzzleStatus::noEngine: return texts.mistakePuzzleNoEngine(shown);
  }
  // Reached only for a status value outside the listed cases, giving an empty line.
  return {};
}

QColor statusColor(const AppTheme& theme, MistakePuzzleStatus status) {
  switch (status) {
    case MistakePuzzleStatus::wrong:
    // Wrong tries and a missing engine share the error colour; waiting, checking and revealed use
    // the icon colour.
    case MistakePuzzleStatus::noEngine: return toQColor(theme.legible(ArgbColor{kRed}));
    case MistakePuzzleStatus::solved: return toQColor(theme.legible(ArgbColor{kGreen}));
    default: return iconColor(theme);
  }
}

// Solved and revealed end a puzzle; waiting, checking, wrong and noEngine leave it open.
bool isDone(MistakePuzzleStatus status) {
  return status == MistakePuzzleStatus::solved || status == MistakePuzzleStatus::revealed;
}

}  // namespace

MistakePuzzlePanel::MistakePuzzlePanel(MistakePuzzleSession& session, std::function<void()> onClose,
                                       QWidget* parent)
    : QWidget(parent),
      _session(&session),
      _onClose(std::move(onClose)),
      _column(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("mistake-puzzle-panel"));
  _column->setContentsMargins(0, 0, 0, 0);
  _column->setSpacing(0);
  // Rebuilds at once on the session's changes and on changes to the stored-puzzle count, which
  // decides whether the all-fixed line is shown.
  connect(&session, &MistakePuzzleSession::changed, this, [this] { rebuild(); });
  connect(&MistakePuzzles::count(), &MistakePuzzleCount::changed, this, [this] { rebuild(); });
  rebuild();
}

bool MistakePuzzlePanel::event(QEvent* event) {
  // _rebuildQueued folds several change events that arrive before the timer fires into one
  // rebuild.
  if (event->type() == UiContext::changeEventType() && !_rebuildQueued) {
    // Once per change, after the whole tree has its new look.
    _rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
      _rebuildQueued = false;
      rebuild();
    });
  }
  return QWidget::event(event);
}

void MistakePuzzlePanel::rebuild() {
  clearLayout(_column);
  // A session deleted elsewhere leaves the QPointer null, and the panel stays empty.
  if (!_session) return;
  const MistakePuzzleSession& session = *_session;
  const UiContext* ui = UiContext::of(this);
  const AppTheme& theme = ui->theme();
  const AppLocalizations& texts = ui->localizations();
  const MistakePuzzleStatus status = session.status();

  const MoveMark mark = session.puzzle().mark;
  // The counter is one-based: at index 2 of five puzzles it reads "3 / 5", followed by the current
  // mistake's mark symbol in bold in its colour.
  auto* counter = new QLabel(QStringLiteral("%1 / %2&nbsp;&nbsp;&nbsp;<b style=\"color:%3\">%4</b>")
                                 .arg(session.index() + 1)
                                 .arg(session.puzzles().size())
                                 .arg(moveMarkColor(mark, theme).name(), moveMarkSymbol(mark)));
  counter->setObjectName(QStringLiteral("mistake-puzzle-counter"));
  counter->setTextFormat(Qt::RichText);
  // "3 / 5" must not turn into "5 / 3" in right-to-left languages.
  counter->setLayoutDirection(Qt::LeftToRight);
  counter->setAlignment(Qt::AlignCenter);
  counter->setFont(ui->font(16));
  QPalette colours = counter->palette();
  colours.setColor(QPalette::WindowText, secondaryTextColor(theme));
  counter->setPalette(colours);
  _column->addWidget(counter);
  _column->addSpacing(10);

  auto* line = new TextBlock(statusText(texts, session));
  line->setObjectName(QStringLiteral("mistake-puzzle-status"));
  line->setTextFont(ui->font(16, QFont::DemiBold));
  line->setColor(statusColor(theme, status));
  line->setAlignment(Qt::AlignCenter);
  _column->addWidget(line);

  // The all-fixed note appears only when no stored puzzles remain and the current puzzle was
  // solved, not revealed.
  if (MistakePuzzles::count().value() == 0 && status == MistakePuzzleStatus::solved) {
    _column->addSpacing(10);
    auto* fixed = new TextBlock(texts.mistakePuzzleAllFixed());
    fixed->setObjectName(QStringLiteral("mistake-puzzle-all-fixed"));
    fixed->setTextFont(ui->font(16, QFont::Bold));
    fixed->setColor(toQColor(theme.legible(ArgbColor{kGreen})));
    fixed->setAlignment(Qt::AlignCenter);
    _column->addWidget(fixed);
  }

  // Promotion tiles appear only while the session waits for a promotion piece; each is drawn in
  // the side to move's colour and calls promote with its own type.
  if (session.pendingPromotion()) {
    _column->addSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addStretch(1);
    QPointer<MistakePuzzleSession> owner = _session;
    for (ChessPieceType type : session.promotionChoices()) {
      row->addWidget(new PromotionTile(type, session.sideToMove(), [owner, type] {
        if (owner) owner->promote(type);
      }));
    }
    row->addStretch(1);
    _column->addLayout(row);
  }

  _column->addSpacing(20);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  RoundedButtonOptions options;
  options.height = 46;
  options.fontSize = 16;
  // Two buttons share a phone-wide panel: one line each, with a little more room for it.
  options.maxLines = 1;
  options.horizontalPadding = 8.0;
  QPointer<MistakePuzzleSession> owner = _session;
  // Reveal gets an empty callback when the puzzle is done or a check is running, so it has no
  // action then.
  const bool canReveal = !isDone(status) && status != MistakePuzzleStatus::checking;
  auto* reveal = new RoundedButton(texts.mistakePuzzleShowAnswer(),
                                   canReveal ? std::function<void()>([owner] {
                                     if (owner) owner->reveal();
                                   })
                                             : std::function<void()>(),
                                   options, this);
  reveal->setObjectName(QStringLiteral("mistake-puzzle-show-answer"));
  // Next moves on while the session has more than one puzzle or the current one is unfinished; for
  // a single puzzle that is solved or revealed, the button instead carries the screen title and
  // calls onClose.
  const bool moreToDo = session.puzzles().size() > 1 || !isDone(status);
  RoundedButton* next = nullptr;
  if (moreToDo) {
    next = new RoundedButton(
        texts.mistakePuzzleNext(),
        [owner] {
          if (owner) owner->next();
        },
        options, this);
  } else {
    next = new RoundedButton(
        texts.mistakePuzzles(),
        [onClose = _onClose] {
          if (onClose) onClose();
        },
        options, this);
  }
  next->setObjectName(QStringLiteral("mistake-puzzle-next"));
  // An ignored horizontal policy with stretch 1 gives both buttons equal halves of the row,
  // whatever their text length.
  for (RoundedButton* button : {reveal, next}) {
    QSizePolicy policy = button->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    button->setSizePolicy(policy);
    buttons->addWidget(button, 1);
  }
  _column->addLayout(buttons);
}

}  // namespace zorvathan
