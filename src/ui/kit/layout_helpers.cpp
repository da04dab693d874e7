/*
 * Small layout pieces: a column maker, a margin that gives panel shadows room, an even two-pane
 * split, a zero-height spacer, and a self-styling caption. SectionLabel reads its font, spacing
 * and colour from the UiContext on construction, on every context change event and on reparenting,
 * since the context is looked up through the widget.
 */
#include "ui/kit/layout_helpers.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/kit/style_helpers.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

QWidget* widgetColumn(const QList<QWidget*>& items, int gap, bool stretchAtEnd) {
  auto* holder = new QWidget;
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(gap);
  for (QWidget* item : items) {
    if (item) layout->addWidget(item);
  }
  if (stretchAtEnd) layout->addStretch(1);
  return holder;
}

ShadowRoom::ShadowRoom(QWidget* child, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kInsets);
  layout->setSpacing(0);
  if (child) layout->addWidget(child);
}

WideSplitLayout::WideSplitLayout(QWidget* left, QWidget* right, int gap, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(gap);
  for (QWidget* pane : {left, right}) {
    // Ignoring the size hint horizontally, with equal stretch, makes the two panes share the width
    // evenly whatever their content asks for.
    QSizePolicy policy = pane->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    policy.setHorizontalStretch(1);
    pane->setSizePolicy(policy);
    layout->addWidget(pane, 1, Qt::AlignTop);
  }
}

BottomPadding::BottomPadding(QWidget* parent) : QWidget(parent) {
  setFixedHeight(0);
}

SectionLabel::SectionLabel(const QString& text, QWidget* parent) : TextBlock(text, parent) {
  setContentsMargins(2, 0, 0, 0);
  refresh();
}

bool SectionLabel::event(QEvent* event) {
  // A parent change can bring a different context, so the style is read again.
  if (event->type() == UiContext::changeEventType() || event->type() == QEvent::ParentChange) {
    refresh();
  }
  return TextBlock::event(event);
}

void SectionLabel::refresh() {
  const UiContext* context = UiContext::of(this);
  QFont font = context->font(11, QFont::Bold);
  // Spacing letters apart would break the joined letters of Arabic script.
  if (context->layoutDirection() == Qt::LeftToRight) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  }
  // Upper case comes from the font, so the stored text keeps its own case.
  font.setCapitalization(QFont::AllUppercase);
  setTextFont(font);
  setColor(captionColor(context->theme()));
}

}  // namespace zorvathan
