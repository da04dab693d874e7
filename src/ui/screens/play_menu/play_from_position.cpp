/*
 * Runs the play-from-position dialog and turns its text into a position to start a game from. The
 * dialog is rebuilt on each round of a loop and prefilled from the clipboard when that looks like
 * a position or game. Its text lives in a shared string, so it survives the rebuild that follows
 * an error alert. Submitted text is read either as a move list or snapshot, with its values
 * clamped into range, or as a FEN position; any problem is shown as a localized alert.
 * importedGameStateFor then builds the game state, filling gaps from the model's settings.
 */
#include "ui/screens/play_menu/play_from_position.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/game/app_model.h"
#include "core/persistence/game_state_storage.h"
#include "core/settings/game_palette.h"
#include "l10n/app_localizations.h"
#include "rules/extended_fen.h"
#include "ui/kit/custom_dialog.h"
#include "ui/kit/move_list_import_issue_message.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/shell/after_frame.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// Text containing this marker is read as a move list, even when it does not otherwise look like
// one.
constexpr std::string_view kSnapshotMarker = "Zorvathan Analysis Snapshot";

std::optional<QString> readClipboard() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return std::nullopt;
  const QString text = clipboard->text();
  // A null clipboard text counts as no clipboard, while an empty one is passed on.
  if (text.isNull()) return std::nullopt;
  return text;
}

QString fenIssueMessage(FenImportIssue issue, const AppLocalizations& text) {
  switch (issue) {
    case FenImportIssue::empty: return text.playFromFenErrorEmpty();
    case FenImportIssue::malformedPlacement: return text.playFromFenErrorPlacement();
    case FenImportIssue::malformedSideToMove: return text.playFromFenErrorSideToMove();
    case FenImportIssue::kingCount: return text.playFromFenErrorKings();
    case FenImportIssue::opponentInCheck: return text.playFromFenErrorOpponentInCheck();
    case FenImportIssue::malformedFields: return text.playFromFenErrorFields();
  }
  // Reached only for a value not listed above; it falls back to the placement message.
  return text.playFromFenErrorPlacement();
}

TextBlock* dialogText(const QString& value, double size, const QColor& color) {
  auto* block = new TextBlock(value);
  // Uses the fallback context's font; each caller in this file replaces it with the active
  // context's font afterwards.
  block->setTextFont(UiContext::fallback().font(size));
  block->setColor(color);
  block->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  return block;
}

// The text field. A paste (or a drop) that would take the text past the import limit closes the
// dialog as refused before the field takes it in: laying out a hundred megabytes froze the window.
// Positions and move lists read left to right in every language, but the hint of the empty field
// is a sentence of the language: the field draws it in the language's direction (Qt draws its
// placeholder left to right whatever the widget's direction).
class PositionTextField : public QPlainTextEdit {
 public:
  PositionTextField(const QString& hint, Qt::LayoutDirection hintDirection)
      : _hint(hint), _hintDirection(hintDirection) {
    setLayoutDirection(Qt::LeftToRight);
    setAccessibleDescription(hint);
  }
  QString hint() const { return _hint; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPlainTextEdit::paintEvent(event);
    // The hint is drawn on top of the normal painting, and only while the document is empty.
    if (!document()->isEmpty()) return;
    QPainter painter(viewport());
    painter.setLayoutDirection(_hintDirection);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const double margin = document()->documentMargin();
    painter.drawText(QRectF(viewport()->rect()).adjusted(margin, margin, -margin, -margin),
                     Qt::AlignTop | Qt::AlignLeading | Qt::TextWordWrap, _hint);
  }

  void insertFromMimeData(const QMimeData* source) override {
    if (source && source->hasText()) {
      // Counts the text that will remain once the paste replaces the selection. For example, 10
      // characters with 4 selected leave 6, so pasting kMaxPastedTextLength - 5 characters gives
      // one too many and is refused.
      const qsizetype kept = toPlainText().size() - textCursor().selectedText().size();
      if (kept + source->text().size() > kMaxPastedTextLength) {
        // The field is left unchanged; the dialog's loop turns this answer into the too-long
        // alert.
        DialogLayer::close(this, QVariant(int(PlayFromPositionChoice::refusedPaste)));
        return;
      }
    }
    QPlainTextEdit::insertFromMimeData(source);
  }

 private:
  QString _hint;
  Qt::LayoutDirection _hintDirection;
};

// Title, description, the text field, the note and the three answers.
std::unique_ptr<QWidget> buildDialogContent(QWidget* context, const AppTheme& theme,
                                            std::shared_ptr<QString> typed) {
  const UiContext& ui = *UiContext::of(context);
  const AppLocalizations& text = ui.localizations();
  const GamePalette& palette = GamePalette::of(theme);
  auto content = std::make_unique<QWidget>();
  content->setObjectName(QStringLiteral("playFromPositionDialog"));
  auto* column = new QVBoxLayout(content.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* title = dialogText(text.playFromFenTitle(), 22, primaryTextColor(theme));
  title->setTextFont(ui.font(22));
  column->addWidget(title);
  column->addSpacing(15);
  auto* description = dialogText(text.playFromFenDescription(), 14, secondaryTextColor(theme));
  description->setTextFont(ui.font(14));
  column->addWidget(description);
  column->addSpacing(15);

  auto* field = new PositionTextField(text.playFromFenPlaceholder(), ui.layoutDirection());
  field->setObjectName(QStringLiteral("playFromFenField"));
  // Restores what was typed in an earlier round of the dialog.
  field->setPlainText(*typed);
  field->setFont(ui.font(14));
  field->setTabChangesFocus(true);
  const QColor fill = toQColor(palette.panel);
  const QColor outline = toQColor(palette.outline);
  field->setStyleSheet(
      QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 12px;"
                     " padding: 8px 12px; color: %3; }")
          .arg(fill.name(QColor::HexArgb), outline.name(QColor::HexArgb),
               primaryTextColor(theme).name(QColor::HexArgb)));
  QPalette fieldPalette = field->palette();
  fieldPalette.setColor(QPalette::PlaceholderText, secondaryTextColor(theme));
  fieldPalette.setColor(QPalette::Text, primaryTextColor(theme));
  field->setPalette(fieldPalette);
  const int lineHeight = QFontMetrics(field->font()).lineSpacing();
  // Fixed at two lines' spacing plus a constant allowance. For example, a 20-pixel line spacing
  // gives 40 + 24 + 2 + 8 = 74 pixels.
  field->setFixedHeight(2 * lineHeight + 2 * 12 + 2 + 8);
  QObject::connect(field, &QPlainTextEdit::textChanged, field,
                   [field, typed] { *typed = field->toPlainText(); });
  column->addWidget(field);
  column->addSpacing(10);

  auto* note = dialogText(text.playFromFenEnPassantDropped(), 14, secondaryTextColor(theme));
  note->setTextFont(ui.font(14));
  column->addWidget(note);

  RoundedButtonOptions options;
  options.color = primaryTextColor(theme);
  options.fontSize = 16;
  options.iconGap = 10;
  options.showLabel = true;
  options.padVertically = true;
  options.fixedHeight = true;
  const struct {
    QString label;
    const char* key;
    PlayFromPositionChoice choice;
  } answers[] = {
      {text.playFromFenAction(), "playFromFenAction", PlayFromPositionChoice::submit},
      {text.playFromFenManualSetup(), "playFromFenManualSetup",
       PlayFromPositionChoice::manualSetup},
      {text.cancel(), "cancel", PlayFromPositionChoice::cancel},
  };
  for (const auto& answer : answers) {
    column->addSpacing(15);
    auto* button = new RoundedButton(answer.label, {}, options);
    button->setObjectName(QString::fromLatin1(answer.key));
    const int value = int(answer.choice);
    // The choice is closed as an int, which the dialog loop converts back to
    // PlayFromPositionChoice.
    button->setOnPressed([button, value] { DialogLayer::close(button, QVariant(value)); });
    column->addWidget(button);
  }
  return content;
}

}  // namespace

bool looksPastable(const std::optional<QString>& text) {
  // Text too long to import is not put in the field either.
  if (!text || text->size() > kMaxPastedTextLength) return false;
  const QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return false;
  const std::string utf8 = trimmed.toStdString();
  // Shared games and shared links are accepted at any length up to the limit. Other text must be
  // at most 200 characters, and its first word must split into exactly eight parts on slashes, as
  // a FEN placement of eight ranks does.
  if (looksLikeSharedGame(utf8)) return true;
  if (sharedLinkFen(utf8)) return true;
  if (trimmed.size() > 200) return false;
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  const QString first = trimmed.split(blanks, Qt::SkipEmptyParts).value(0);
  return first.split(QLatin1Char('/')).size() == 8;
}

PastedPosition pastedPositionFromImport(const MoveListImportResult& result) {
  PastedPosition position;
  position.setup = result.setup;
  position.moves = result.moves;
  // A player count outside 1 to 3 is dropped rather than clamped, so the model's count is used
  // later.
  if (result.playerCount && *result.playerCount >= 1 && *result.playerCount <= 3) {
    position.playerCount = result.playerCount;
  }
  // Clamped into 1 to 5; for example, 9 becomes 5 and 0 becomes 1.
  if (result.aiDifficulty) position.aiDifficulty = std::clamp(*result.aiDifficulty, 1, 5);
  if (result.timeLimit) {
    position.timeLimit = std::clamp(*result.timeLimit, 0, kLongestImportedTimeLimit);
  }
  // A clock never holds more than the whole time limit; without a limit from the text the
  // game's own (at most the longest allowed) applies when the game is built.
  const std::int64_t fullClock =
      std::int64_t{60000} * position.timeLimit.value_or(kLongestImportedTimeLimit);
  // With a time limit of 5, the ceiling is 300000 ms, so an imported 400000 becomes 300000 and a
  // negative value becomes 0.
  if (result.player1TimeLeftMs) {
    position.player1TimeLeftMs = std::clamp<std::int64_t>(*result.player1TimeLeftMs, 0, fullClock);
  }
  if (result.player2TimeLeftMs) {
    position.player2TimeLeftMs = std::clamp<std::int64_t>(*result.player2TimeLeftMs, 0, fullClock);
  }
  // The viewed move may equal the move count; for twelve moves it lies in 0 to 12.
  if (result.viewingMove) {
    position.viewMoveIndex =
        std::clamp(*result.viewingMove, 0, static_cast<int>(result.moves.size()));
  }
  position.finished = result.hasResult;
  position.stalemate = result.isDrawResult;
  position.endReason = result.endReason;
  position.resultWinner = result.winner;
  return position;
}

PastedTextReading readPastedText(const QString& typed, const AppLocalizations& text) {
  // Checked before any conversion, so an oversized text is never parsed.
  if (typed.size() > kMaxPastedTextLength) return {std::nullopt, text.importTextTooLong()};
  const std::string raw = typed.toStdString();
  // The form-space decoding only decides which reader applies; importMoveList still receives the
  // raw text.
  const std::string spaced = undoFormSpaceEncoding(raw);
  if (looksLikeMoveList(spaced) || spaced.find(kSnapshotMarker) != std::string::npos) {
    const MoveListImportResult result = importMoveList(raw, kMaxImportedPlies);
    if (result.issue) return {std::nullopt, moveListImportIssueMessage(text, result)};
    return {pastedPositionFromImport(result), {}};
  }
  const FenImportResult fen = importPositionFen(raw);
  // A FEN yields only the setup; moves, clocks and result stay unset.
  if (fen.setup) {
    PastedPosition position;
    position.setup = fen.setup;
    return {position, {}};
  }
  // A failed reading that reports no issue is shown as the empty-text message.
  return {std::nullopt, fenIssueMessage(fen.issue.value_or(FenImportIssue::empty), text)};
}

QCoro::Task<std::optional<PastedPosition>> showPlayFromPositionDialog(QWidget* context,
                                                                      AppTheme theme) {
  QPointer<QWidget> guard(context);
  const std::optional<QString> clipboard = readClipboard();
  // From here on, nothing is returned once the context is no longer shown, and the check is
  // repeated after each await.
  if (!stillShown(guard)) co_return std::nullopt;
  auto typed =
      std::make_shared<QString>(looksPastable(clipboard) ? clipboard->trimmed() : QString());
  while (true) {
    std::unique_ptr<QWidget> content = buildDialogContent(guard, theme, typed);
    QCoro::Task<std::optional<QVariant>> dialog =
        showCustomGeneralDialog(guard, std::move(content));
    const std::optional<QVariant> answer = co_await std::move(dialog);
    if (!stillShown(guard)) co_return std::nullopt;
    // Closing the dialog without a choice counts as cancel.
    const auto choice = answer ? static_cast<PlayFromPositionChoice>(answer->toInt())
                               : PlayFromPositionChoice::cancel;
    if (choice == PlayFromPositionChoice::manualSetup) {
      PastedPosition manual;
      manual.manualSetup = true;
      // Returns a position with no setup and only manualSetup set.
      co_return manual;
    }
    // Cancel ends the dialog; only submit and a refused paste go on to reading.
    if (choice != PlayFromPositionChoice::submit &&
        choice != PlayFromPositionChoice::refusedPaste) {
      co_return std::nullopt;
    }

    const AppLocalizations text = UiContext::of(guard)->localizations();
    PastedTextReading reading;
    if (choice == PlayFromPositionChoice::refusedPaste) {
      reading.error = text.importTextTooLong();
    } else {
      reading = readPastedText(*typed, text);
      // A readable text ends the dialog with its position. Otherwise the error alert follows, and
      // the loop reopens the dialog with the same text.
      if (reading.position) co_return std::move(reading.position);
    }

    QCoro::Task<std::optional<int>> alert = showCustomAlertDialog<int>(
        guard, text.playFromFenTitle(), reading.error,
        {CustomAlertDialogAction<int>{text.ok(), std::nullopt, std::nullopt}});
    // The alert's answer is ignored; afterwards the dialog is shown again.
    co_await std::move(alert);
    if (!stillShown(guard)) co_return std::nullopt;
  }
}

StateMap importedGameStateFor(const PastedPosition& position, const AppModel& model) {
  ImportedGameInputs inputs;
  // Each value missing from the pasted position falls back to the model's current setting, while
  // player side and selected side always come from the model.
  inputs.aiDifficulty = position.aiDifficulty.value_or(int(model.engineState().aiDifficulty));
  inputs.moves = position.moves.value_or(std::vector<Move>{});
  inputs.playerCount = position.playerCount.value_or(int(model.playerCount()));
  inputs.playerSide = model.playerSide();
  inputs.selectedSide = model.selectedSide();
  inputs.setup = position.setup;
  inputs.timeLimit = position.timeLimit.value_or(model.timeLimit());
  inputs.viewMoveIndex = position.viewMoveIndex;
  inputs.player1TimeLeftMs = position.player1TimeLeftMs;
  inputs.player2TimeLeftMs = position.player2TimeLeftMs;
  inputs.finished = position.finished;
  inputs.stalemate = position.stalemate;
  inputs.endReason = position.endReason;
  inputs.winner = position.resultWinner;
  return GameStateStorage::buildImportedGameState(inputs);
}

}  // namespace zorvathan
