/*
 * Builds the line switch as a fixed row of four labels and binds it to the running game. The
 * switch keeps an index and a count, redraws itself from the UI context, and reports arrow taps
 * through its select callback. It never changes its own index. The bar passes each tap to the game
 * controller, then reads the controller's shown line and line count back into the switch through
 * setLines whenever the model or the move history announces a change.
 */
#include "ui/kit/variation_bar.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "l10n/app_localizations.h"
#include "ui/kit/move_history_source.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/styled_runs_label.h"
#include "ui/shell/ui_context.h"
#include "ui/shell/model_refresh.h"

namespace zorvathan {

namespace {

constexpr double kFontSize = 13.0;
constexpr int kLabelLeading = 8;
// Each arrow reacts in a box this much wider than its glyph on either side.
constexpr int kArrowReach = 16;

}  // namespace

VariationSwitch::VariationSwitch(QWidget* parent)
    : QWidget(parent),
      _row(new QHBoxLayout(this)),
      _label(new StyledRunsLabel(this)),
      _previous(new StyledRunsLabel(this)),
      _counter(new StyledRunsLabel(this)),
      _next(new StyledRunsLabel(this)) {
  // The arrows and the counter keep their order in right-to-left languages too.
  setLayoutDirection(Qt::LeftToRight);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  _row->setContentsMargins(0, 0, 0, 0);
  _row->setSpacing(0);
  _row->addSpacing(kLabelLeading);
  _row->addWidget(_label);
  _row->addWidget(_previous);
  _row->addWidget(_counter);
  _row->addWidget(_next);
  _label->setObjectName(QStringLiteral("variation-label"));
  _previous->setObjectName(QStringLiteral("variation-previous"));
  _counter->setObjectName(QStringLiteral("variation-count"));
  _next->setObjectName(QStringLiteral("variation-next"));
  // Steps back with wrap-around: at index 0 of 3 it asks for (0 + 3 - 1) % 3 = 2. Count is at
  // least 1, so the modulo never divides by zero.
  _previous->setOnTap([this] { _select((_index + _count - 1) % _count); });
  // At index 2 of 3 this asks for (2 + 1) % 3 = 0, the first line.
  _next->setOnTap([this] { _select((_index + 1) % _count); });
  _refresh();
}

void VariationSwitch::setLines(int index, int count) {
  // Bad input is clamped: setLines(5, 0) becomes count 1, index 0. When nothing changes, the
  // refresh is skipped.
  count = std::max(1, count);
  index = std::clamp(index, 0, count - 1);
  if (index == _index && count == _count) return;
  _index = index;
  _count = count;
  _refresh();
}

void VariationSwitch::setHeight(double height) {
  if (height == _height) return;
  _height = height;
  _refresh();
}

void VariationSwitch::setShowLabel(bool show) {
  if (show == _showLabel) return;
  _showLabel = show;
  _refresh();
}

void VariationSwitch::_select(int index) {
  if (!_onSelect) return;
  // The callback is called through a copy, so it stays alive even if it replaces _onSelect while
  // it runs.
  const std::function<void(int)> onSelect = _onSelect;
  onSelect(index);
}

bool VariationSwitch::event(QEvent* event) {
  // A change of theme, language or text scale rebuilds the runs and sizes.
  if (event->type() == UiContext::changeEventType()) _refresh();
  return QWidget::event(event);
}

QSize VariationSwitch::sizeHint() const {
  // Width comes from the row, and height is _height rounded up: 30.5 gives 31.
  return {_row->sizeHint().width(), int(std::ceil(_height))};
}

void VariationSwitch::_refresh() {
  const UiContext* context = UiContext::of(this);
  const AppTheme& theme = context->theme();
  const QColor base = iconColor(theme);
  const int rowHeight = std::max(0, int(std::ceil(_height)));
  const QFont font = context->font(kFontSize);
  // The arrow glyphs follow the row height but stop at 28: a 20-pixel row gets a 20-point arrow, a
  // 30-pixel row gets 28.
  QFont arrowFont = context->font(std::min(_height, 28.0), QFont::DemiBold);

  _label->setVisible(_showLabel);
  // The label's leading space goes with it.
  _row->itemAt(0)->spacerItem()->changeSize(_showLabel ? kLabelLeading : 0, 0);
  _label->setRuns({{context->localizations().variationBranch(), font, captionColor(theme)}});
  _counter->setRuns({{QStringLiteral("%1/%2").arg(_index + 1).arg(_count), font, base}});
  for (StyledRunsLabel* arrow : {_previous, _next}) {
    const QString glyph = arrow == _previous ? QStringLiteral("\u2039") : QStringLiteral("\u203A");
    arrow->setRuns({{glyph, arrowFont, base}});
    const int glyphWidth = int(std::ceil(QFontMetricsF(arrowFont).horizontalAdvance(glyph)));
    // Each arrow is widened beyond its glyph on both sides to give a larger tap target: a 7-pixel
    // glyph gets a 39-pixel box.
    arrow->setFixedSize(glyphWidth + 2 * kArrowReach, rowHeight);
  }
  for (StyledRunsLabel* text : {_label, _counter}) {
    // The label and counter take exactly their text width and the full row height, so all four
    // parts line up.
    text->setFixedSize(text->sizeHint().width(), rowHeight);
  }
  // The layout is invalidated so the row's size hint reflects the new fixed sizes before the
  // switch fixes its own size from it.
  _row->invalidate();
  setFixedSize(sizeHint());
}

VariationBar::VariationBar(AppModel& appModel, double height, bool showLabel, QWidget* parent)
    : QWidget(parent), _appModel(appModel), _switch(new VariationSwitch(this)) {
  setLayoutDirection(Qt::LeftToRight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(_switch, 0, Qt::AlignCenter);
  _switch->setHeight(height);
  _switch->setShowLabel(showLabel);
  // A tap switches the line on whichever controller the model holds at that moment.
  _switch->setOnSelect([this](int index) { showVariationOn(_appModel.gameController(), index); });
  // Model changes and move-history notices all go through this one ModelRefresh, which runs
  // _refresh.
  _followModel = new ModelRefresh(this, [this] { _refresh(); });
  _followModel->follow(&appModel, &AppModel::changed);
  _followModel->follow(&appModel, &AppModel::gameStateChanged);
  _refresh();
}

void VariationBar::setHeight(double height) {
  _switch->setHeight(height);
  updateGeometry();
}

void VariationBar::setShowLabel(bool show) {
  _switch->setShowLabel(show);
  updateGeometry();
}

QSize VariationBar::sizeHint() const {
  return _switch->sizeHint();
}

void VariationBar::_refresh() {
  GameController* controller = _appModel.gameController();
  // _controller is a QPointer, so a deleted controller reads as null and the next one is always
  // seen as new and hooked up.
  if (controller != _controller) {
    _controller = controller;
    // Hooks up the new controller's move-history signals; they request a refresh rather than
    // reading the controller directly.
    connectMoveHistoryNotifications(controller, this, [this] { _followModel->request(); });
  }
  // The switch clamps these values and redraws only when they differ.
  _switch->setLines(shownLineOf(controller), variationCountOf(controller));
}

}  // namespace zorvathan
