/*
 * Builds the content column of a saved-game card and styles its four text blocks to match the
 * card's selection state. buildColumn creates the title, move line, status and saving time as
 * named children and hands the column to the SelectableCard base. The constructor then finds them
 * again by object name, so those names must match in both places. applyColors reads fonts and
 * colours from the stored UiContext, and setCardSelected runs it again after each selection
 * change.
 */
#include "ui/kit/saved_game_card.h"

#include <QHBoxLayout>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// The width of a text on one line as it is shaped, fallback fonts included (the metrics of the
// main font alone underestimate scripts it lacks).
double oneLineWidth(const QString& text, const QFont& font) {
  // Lays the text out with a near-unbounded line width so it never wraps, then reads the natural
  // width of that single line plus one pixel; if no line could be created the width is 0.
  QTextLayout layout(text, font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) line.setLineWidth(1e6);
  layout.endLayout();
  return line.isValid() ? line.naturalTextWidth() + 1 : 0.0;
}

QWidget* buildColumn(const SavedGameCardTexts& texts) {
  auto* column = new QWidget;
  auto* title = new TextBlock(texts.title, column);
  title->setObjectName(QStringLiteral("saved-game-title"));
  title->setMaxLines(2);
  auto* moveLine = new TextBlock(texts.moveLine, column);
  moveLine->setObjectName(QStringLiteral("saved-game-move-line"));
  auto* status = new TextBlock(texts.status, column);
  status->setObjectName(QStringLiteral("saved-game-status"));
  auto* savedAt = new TextBlock(texts.savedAt, column);
  savedAt->setObjectName(QStringLiteral("saved-game-saved-at"));
  // A card without one of these texts gives it no room.
  status->setVisible(!texts.status.isEmpty());
  savedAt->setVisible(!texts.savedAt.isEmpty());
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(title);
  layout->addWidget(moveLine);
  layout->addSpacing(2);
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  row->addWidget(status);
  // Stretch factor 1 gives the saving time all the room the status leaves, so the status keeps its
  // measured width and only the time wraps.
  row->addWidget(savedAt, 1);
  layout->addLayout(row);
  return column;
}

}  // namespace

SavedGameCard::SavedGameCard(const UiContext& context, const SavedGameCardTexts& texts,
                             bool selected, std::function<void()> onTap,
                             const QList<QWidget*>& actions, const QString& tapKey, QWidget* parent)
    : SelectableCard(selected, std::move(onTap), actions, buildColumn(texts), tapKey, parent),
      _context(&context),
      _texts(texts),
      _title(findChild<TextBlock*>(QStringLiteral("saved-game-title"))),
      _moveLine(findChild<TextBlock*>(QStringLiteral("saved-game-move-line"))),
      _status(findChild<TextBlock*>(QStringLiteral("saved-game-status"))),
      _savedAt(findChild<TextBlock*>(QStringLiteral("saved-game-saved-at"))) {
  applyColors();
}

void SavedGameCard::setCardSelected(bool selected) {
  // setSelected changes only the base state; applyColors must follow so fonts and colours match
  // it, e.g. the title switching between ExtraBold and Bold.
  setSelected(selected);
  applyColors();
}

void SavedGameCard::applyColors() {
  const UiContext* context = _context;
  const AppTheme& theme = context->theme();
  const bool selected = isSelected();
  _title->setTextFont(context->font(17, selected ? QFont::ExtraBold : QFont::Bold));
  _title->setColor(SelectableCard::textColor(theme, selected, primaryTextColor(theme)));
  _moveLine->setTextFont(context->font(16));
  _moveLine->setColor(
      SelectableCard::textColor(theme, selected, withAlpha(captionColor(theme), 0.72), 0.72));
  _status->setTextFont(context->font(13, QFont::DemiBold));
  // A finished game's status takes the caption colour, an unfinished one the secondary text
  // colour.
  _status->setColor(SelectableCard::textColor(
      theme, selected, _texts.finished ? captionColor(theme) : secondaryTextColor(theme)));
  // The status stays on one line; the time wraps when the card is narrow.
  _status->setMinimumWidth(int(std::ceil(oneLineWidth(_status->text(), _status->textFont()))));
  _savedAt->setTextFont(context->font(13));
  _savedAt->setColor(SelectableCard::textColor(theme, selected, secondaryTextColor(theme)));
}

}  // namespace zorvathan
