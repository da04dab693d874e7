/*
 * Builds the play menu's option panel from pickers, each a caption over a segmented control that
 * reports the chosen value through a callback. GameOptions reads mode, engine levels and side from
 * the model and writes each pick straight back. It rebuilds its picker column when those values or
 * the UI context's signature change. Whenever the model holds a nonzero time limit, it schedules a
 * reset for after the frame. The reset happens only if the panel is still shown and its page is
 * the navigator's current one.
 */
#include "ui/screens/play_menu/game_options.h"

#include <QVBoxLayout>

#include "core/game/app_model.h"
#include "l10n/app_localizations.h"
#include "ui/kit/game_face.h"
#include "ui/kit/game_segmented_control.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/kit/ui_signature.h"
#include "ui/shell/after_frame.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

Picker::Picker(const QString& label, QList<Option> options, const QVariant& selected,
               std::function<void(const QVariant&)> onChanged, QWidget* parent)
    : QWidget(parent) {
  const UiContext& ui = *UiContext::of(parent ? parent : this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  auto* caption = new TextBlock(label);
  QFont font = ui.font(13, QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
  caption->setTextFont(font);
  caption->setColor(captionColor(ui.theme()));
  caption->setMaxLines(1);
  column->addWidget(caption);

  QList<GameSegmentedControl::Segment> segments;
  for (const Option& option : options) segments.append({option.value, option.label});
  _control = new GameSegmentedControl(std::move(segments), selected, std::move(onChanged),
                                      QMargins(3, 2, 3, 2));
  auto* well = new GameWell(12);
  auto* inner = new QWidget;
  auto* innerLayout = new QVBoxLayout(inner);
  innerLayout->setContentsMargins(6, 6, 6, 6);
  innerLayout->addWidget(_control);
  well->setChild(inner);
  column->addWidget(well);
}

// The option values 1, 2 and 3 are the model's player counts; a mode outside that range, such as 0
// or 4, shows as one player. The chosen QVariant is turned back into an integer for the callback.
GameModePicker::GameModePicker(std::int64_t mode, std::function<void(std::int64_t)> onChanged,
                               QWidget* parent)
    : Picker(
          UiContext::of(parent)->localizations().gameMode(),
          {{1, UiContext::of(parent)->localizations().onePlayer()},
           {2, UiContext::of(parent)->localizations().twoPlayer()},
           {3, UiContext::of(parent)->localizations().engineVsEngineShort()}},
          mode >= 1 && mode <= 3 ? int(mode) : 1,
          [onChanged](const QVariant& value) { onChanged(value.toInt()); }, parent) {
  setObjectName(QStringLiteral("gameModePicker"));
}

namespace {

QList<Picker::Option> levelOptions() {
  QList<Picker::Option> options;
  for (int level = 1; level <= 5; ++level) options.append({level, QString::number(level)});
  return options;
}

}  // namespace

// The level is passed on unclamped, unlike the mode. Without a label, the localized
// engine-difficulty caption is used.
AIDifficultyPicker::AIDifficultyPicker(std::int64_t level,
                                       std::function<void(std::int64_t)> onChanged,
                                       std::optional<QString> label, QWidget* parent)
    : Picker(
          label.value_or(UiContext::of(parent)->localizations().aiDifficulty()), levelOptions(),
          int(level), [onChanged](const QVariant& value) { onChanged(value.toInt()); }, parent) {}

// Only Player::player2 selects Black; any other value selects White. The chosen integer is cast
// back to Player for the callback.
SidePicker::SidePicker(Player side, std::function<void(Player)> onChanged, QWidget* parent)
    : Picker(
          UiContext::of(parent)->localizations().side(),
          {{int(Player::player1), UiContext::of(parent)->localizations().white()},
           {int(Player::player2), UiContext::of(parent)->localizations().black()}},
          int(side == Player::player2 ? Player::player2 : Player::player1),
          [onChanged](const QVariant& value) { onChanged(static_cast<Player>(value.toInt())); },
          parent) {
  setObjectName(QStringLiteral("sidePicker"));
}

GameOptions::GameOptions(AppModel& model, QWidget* parent)
    : QWidget(parent), _model(&model), _layout(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("gameOptions"));
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(0);
  connect(&model, &AppModel::changed, this, &GameOptions::_onModelChanged);
  _rebuild();
  _scheduleNormalization();
}

// Any nonzero limit means a timed game and is reset; zero is already untimed.
bool GameOptions::shouldResetTimeLimit(const AppModel& model) {
  return model.timeLimit() != 0;
}

// The values the pickers display. Comparing them with the last built set avoids tearing down the
// pickers on unrelated model changes.
GameOptions::Shown GameOptions::_current() const {
  return Shown{_model->playerCount(), _model->engineState().aiDifficulty,
               _model->engineState().engineWhiteDifficulty, _model->engineState().engineBlackDifficulty,
               _model->selectedSide()};
}

void GameOptions::_onModelChanged() {
  if (!_model) return;
  // The normalization check runs on every model change, even when nothing shown changed, because
  // the time limit is not part of Shown.
  if (_shown != _current()) _rebuild();
  _scheduleNormalization();
}

bool GameOptions::event(QEvent* event) {
  // The flag merges several context-change events into one rebuild. The signature comparison skips
  // the rebuild when the built signature still matches.
  if (event->type() == UiContext::changeEventType() && !_rebuildScheduled &&
      uiSignature(this) != _builtSignature) {
    // Texts and colours come from the context; rebuild once the change has gone round.
    _rebuildScheduled = true;
    runAfterFrame(this, [this] {
      _rebuildScheduled = false;
      _rebuild();
    });
  }
  return QWidget::event(event);
}

void GameOptions::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Coming back to the play menu from a game: that game's clock must not carry over.
  _scheduleNormalization();
}

void GameOptions::_rebuild() {
  // Recorded before the model check, so a missing model does not cause the same change event to
  // schedule rebuilds again.
  _builtSignature = uiSignature(this);
  if (!_model) return;
  AppModel& model = *_model;
  _shown = _current();
  if (_content) {
    // The old column is hidden at once but deleted later. A picker's own callback can set the
    // model and so trigger this rebuild while that picker is still handling the press.
    _content->hide();
    _content->deleteLater();
  }
  _content = new QWidget(this);
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(15);
  const AppLocalizations& text = UiContext::of(this)->localizations();
  // Callbacks hold a weak pointer, so a picker outliving the model does nothing instead of writing
  // through a dangling pointer.
  QPointer<AppModel> weak = _model;

  column->addWidget(new GameModePicker(
      model.playerCount(),
      [weak](std::int64_t mode) {
        if (weak) weak->setPlayerCount(mode);
      },
      _content));
  // Mode 1 adds one engine level. Mode 3 adds a level per colour and no side picker; every other
  // mode gets the side picker.
  if (model.playerCount() == 1) {
    auto* level = new AIDifficultyPicker(
        model.engineState().aiDifficulty,
        [weak](std::int64_t value) {
          if (weak) weak->setAIDifficulty(value);
        },
        std::nullopt, _content);
    level->setObjectName(QStringLiteral("aiDifficultyPicker"));
    column->addWidget(level);
  }
  if (model.playerCount() == 3) {
    auto* white = new AIDifficultyPicker(
        model.engineState().engineWhiteDifficulty,
        [weak](std::int64_t value) {
          if (weak) weak->setEngineWhiteDifficulty(value);
        },
        text.aiDifficulty() + QStringLiteral(": ") + text.white(), _content);
    white->setObjectName(QStringLiteral("engineWhiteDifficultyPicker"));
    column->addWidget(white);
    auto* black = new AIDifficultyPicker(
        model.engineState().engineBlackDifficulty,
        [weak](std::int64_t value) {
          if (weak) weak->setEngineBlackDifficulty(value);
        },
        text.aiDifficulty() + QStringLiteral(": ") + text.black(), _content);
    black->setObjectName(QStringLiteral("engineBlackDifficultyPicker"));
    column->addWidget(black);
  } else {
    column->addWidget(new SidePicker(
        model.selectedSide(),
        [weak](Player side) {
          if (weak) weak->setPlayerSide(side);
        },
        _content));
  }
  _layout->addWidget(_content);
  UiContext::announce(_content);
}

bool GameOptions::_pageIsOnTop() const {
  const Navigator* navigator = Navigator::of(this);
  if (!navigator) return true;
  const QWidget* page = this;
  while (page && page->parentWidget() != navigator) page = page->parentWidget();
  return navigator->isCurrent(page);
}

void GameOptions::_scheduleNormalization() {
  // At most one reset is pending at a time, and none is scheduled while the limit is already zero.
  if (_normalizationScheduled || !_model) return;
  if (!shouldResetTimeLimit(*_model)) return;
  _normalizationScheduled = true;
  runAfterFrame(this, [this] {
    _normalizationScheduled = false;
    if (!_model || !stillShown(this)) return;
    // A game on a page above owns the clock; only the play menu itself resets it.
    if (!_pageIsOnTop()) return;
    // Checked again, since the limit may have been cleared during the frame.
    if (shouldResetTimeLimit(*_model)) _model->setTimeLimit();
  });
}

}  // namespace zorvathan
