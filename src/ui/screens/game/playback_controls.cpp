/*
 * Draws the game screen's control row, the move-history title line with its share button, and the
 * phone top-bar share button. The row is a set of PlaybackTile buttons that
 * ChessViewHistoryNavigationRow rebuilds whenever the model or the current controller's hint state
 * changes. It keeps each tile by object name, sets its picture, colour, callback and active state
 * again, then lays out only the tiles shown this time. Each tile takes its face and outline
 * colours from the process-wide PlaybackColors cache. Its glowing pulse runs only while the tile
 * is active, enabled and motion is not reduced. The two share widgets follow AppModel::changed and
 * enable sharing only while a game controller exists.
 */
#include "ui/screens/game/playback_controls.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <map>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/platform/recorded_task.h"
#include "l10n/app_localizations.h"
#include "ui/kit/game_face.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/style_helpers.h"
#include "ui/screens/game/chess_view_dialogs.h"
#include "ui/screens/game/chess_view_local_state.h"
#include "ui/screens/game/chess_view_routes.h"
#include "ui/shell/ui_context.h"
#include "ui/shell/model_refresh.h"

namespace zorvathan {

namespace {

constexpr QRgb kBlue = 0xFF7FB0F0;
constexpr QRgb kGreen = 0xFF64D2A0;
constexpr QRgb kAmber = 0xFFD8A75C;
constexpr QRgb kThreat = 0xFFE07A4C;
constexpr QRgb kHint = 0xFF4FBF73;
constexpr double kTileHeight = 44.0;

}  // namespace

// Results are cached by RGBA value and theme flag in a static std::map. The returned reference
// stays valid for the whole process, because map nodes never move when later entries are inserted.
const PlaybackColors& PlaybackColors::of(const QColor& base, bool lightTheme) {
  static std::map<std::pair<QRgb, bool>, PlaybackColors> cache;
  const auto key = std::make_pair(base.rgba(), lightTheme);
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  // hslHueF is -1 for achromatic colours such as greys, so the max turns that into hue 0.
  const double hue = std::max(0.0, double(base.hslHueF()));
  // Saturation is capped at 0.42. A base with saturation 0.8 gives a face of s 0.42, a light-theme
  // outline of s 0.294 and lightness 0.36, or a dark-theme outline of s 0.336 and lightness 0.10.
  const double s = std::clamp(double(base.hslSaturationF()), 0.0, 0.42);
  const double lightness = lightTheme ? 0.52 : 0.36;
  PlaybackColors colors;
  colors.face = QColor::fromHslF(hue, s, lightness);
  colors.outline = lightTheme
                       ? QColor::fromHslF(hue, 0.7 * s, std::clamp(lightness - 0.16, 0.0, 1.0))
                       : QColor::fromHslF(hue, 0.8 * s, 0.10);
  return cache.emplace(key, colors).first->second;
}

// Tiles take no keyboard focus and start disabled until setOnPressed supplies a callback. The
// pulse animates 0 → 1 → 0 and loops forever.
PlaybackTile::PlaybackTile(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  _pulse.setDuration(1150);
  _pulse.setStartValue(0.0);
  _pulse.setKeyValueAt(0.5, 1.0);
  _pulse.setEndValue(0.0);
  // This later duration is the one in effect, so each full glow cycle lasts 2.3 seconds.
  _pulse.setDuration(2300);
  _pulse.setLoopCount(-1);
  // Each animation frame stores its value for glow() and repaints.
  connect(&_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _pulseValue = value.toDouble();
    update();
  });
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (_onPressed) _onPressed();
  });
  // Pressed and released repaint so the face drops by pressOffset while held.
  connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
  connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
  setEnabled(false);
}

// Clearing the text matters because paintEvent prefers text over an icon when both are set.
void PlaybackTile::setIcon(IconBuilder icon) {
  _icon = icon;
  _text.clear();
  update();
}

void PlaybackTile::setTextPicture(const QString& text) {
  _icon = nullptr;
  _text = text;
  // Also stored as the button's own text, besides the painted picture.
  setText(text);
  update();
}

void PlaybackTile::setBaseColor(const QColor& color) {
  if (_base == color) return;
  _base = color;
  update();
}

void PlaybackTile::setOnPressed(std::function<void()> onPressed) {
  _onPressed = std::move(onPressed);
  // Enabled exactly when a callback is present. This must come before _updatePulse, which reads
  // isEnabled().
  setEnabled(bool(_onPressed));
  _updatePulse();
  update();
}

void PlaybackTile::setActive(bool active) {
  _active = active;
  _updatePulse();
  update();
}

// Acts only when the wanted state differs from the animation's state. Repeated calls from each
// rebuild therefore leave a running pulse at its current phase instead of restarting it.
void PlaybackTile::_updatePulse() {
  const bool shouldPulse = _active && isEnabled() && !reduceMotion();
  const bool running = _pulse.state() == QAbstractAnimation::Running;
  if (shouldPulse == running) return;
  if (shouldPulse) {
    _pulse.start();
  } else {
    _pulse.stop();
    // Clears the stored frame value once the pulse stops.
    _pulseValue = 0.0;
  }
}

// Example: a pulse value of 0.25 eases to 4 × 0.25³ = 0.0625, and a value of 0.5 eases to 0.5, the
// brightest point of each cycle being 1 at the loop's midpoint.
double PlaybackTile::glow() const {
  if (!(_active && isEnabled())) return 0.0;
  if (reduceMotion()) return 0.6;
  return QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(_pulseValue);
}

QColor PlaybackTile::faceColor() const {
  const PlaybackColors& colors = PlaybackColors::of(_base, appThemeOf(this).isLight());
  // A disabled tile draws a face shifted by -0.08 in lightness from the cached face colour.
  return isEnabled() ? colors.face : shiftLightness(colors.face, -0.08);
}

QColor PlaybackTile::pictureColor() const {
  const PlaybackColors& colors = PlaybackColors::of(_base, appThemeOf(this).isLight());
  // The picture colour is chosen from the face colour by GamePalette::labelOn and drawn at 45%
  // alpha when disabled.
  return withAlpha(toQColor(GamePalette::labelOn(toArgb(colors.face))), isEnabled() ? 1.0 : 0.45);
}

// A text tile asks for its bold 14 text width plus 16. For example, a 30.2 px wide label gives
// ceil(30.2) + 16 = 47. Icon tiles ask for 44. Both are 44 tall.
QSize PlaybackTile::sizeHint() const {
  if (!_text.isEmpty()) {
    const QFontMetricsF metrics(UiContext::of(this)->font(14, QFont::Bold));
    return QSize(int(std::ceil(metrics.horizontalAdvance(_text))) + 16, int(kTileHeight));
  }
  return QSize(44, int(kTileHeight));
}

QSize PlaybackTile::minimumSizeHint() const {
  // The small minimum lets the row squeeze many tiles, and paintEvent shrinks text to fit.
  return QSize(20, int(kTileHeight));
}

void PlaybackTile::paintEvent(QPaintEvent*) {
  const PlaybackColors& colors = PlaybackColors::of(_base, appThemeOf(this).isLight());
  const bool pressed = isDown();
  GameFaceStyle style;
  style.faceColor = faceColor();
  style.outlineColor = colors.outline;
  style.radius = 8;
  style.depth = 3;
  // A held tile is drawn 2 px lower and without its drop shadow.
  style.pressOffset = pressed ? 2 : 0;
  style.borderWidth = 2.2;
  style.highlight = true;
  if (!pressed) style.shadows.append(BoxShadow{QColor::fromRgba(0x26000000), {0, 2}, 4, 0});
  // Glow adds a second shadow whose alpha is 0.15 + 0.35g and whose last two values are 4 + 9g and
  // 0.5 + 1.2g. At the reduced-motion glow of 0.6 these are 0.36, 9.4 and 1.22.
  const double g = glow();
  if (g > 0.0) {
    style.shadows.append(
        BoxShadow{withAlpha(colors.face, 0.15 + 0.35 * g), {}, 4 + 9 * g, 0.5 + 1.2 * g});
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Inset by 2 px sideways and 1 px vertically, leaving a margin around the face inside the
  // widget.
  const QRectF outer = QRectF(rect()).adjusted(2, 1, -2, -1);
  // Shadows are painted first so the face is drawn over them.
  paintBoxShadows(painter, gameFaceRect(outer, style), style.radius, style.shadows);
  const QRectF face = paintGameFace(painter, outer, style);
  const QColor picture = pictureColor();
  if (!_text.isEmpty()) {
    QFont font = UiContext::of(this)->font(14, QFont::Bold);
    const double natural = QFontMetricsF(font).horizontalAdvance(_text);
    // Text wider than the face less 6 px is scaled down proportionally, with a floor of 6 px. For
    // a 14 px font, text 80 wide in a 56 wide face becomes int(14 × 50 / 80) = 8 px. The natural >
    // 0 check avoids dividing by zero.
    if (natural > face.width() - 6 && natural > 0) {
      font.setPixelSize(std::max(6, int(font.pixelSize() * (face.width() - 6) / natural)));
    }
    painter.setFont(font);
    painter.setPen(picture);
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(face, Qt::AlignCenter, _text);
  } else if (_icon) {
    // The icon is built at 18 px in the picture colour and rendered into an 18 × 18 box centred on
    // the face.
    const IconSvg icon = _icon(picture, 18);
    QSvgRenderer renderer(AppIcons::toRendererColors(icon.text).toUtf8());
    const QRectF box(face.center().x() - 9, face.center().y() - 9, 18, 18);
    renderer.render(&painter, box);
  }
}

// ---- the row --------------------------------------------------------------------------------

ChessViewHistoryNavigationRow::ChessViewHistoryNavigationRow(AppModel& model, QWidget* parent)
    : QWidget(parent), _model(model), _layout(new QHBoxLayout(this)) {
  setObjectName(QStringLiteral("chess-history-nav"));
  // Controls keep their order in right-to-left languages.
  setLayoutDirection(Qt::LeftToRight);
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(10);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Every AppModel::changed and gameStateChanged leads to a full _rebuild.
  auto* followModel = new ModelRefresh(this, [this] { _rebuild(); });
  followModel->follow(&model, &AppModel::changed);
  followModel->follow(&model, &AppModel::gameStateChanged);
  _rebuild();
}

QSize ChessViewHistoryNavigationRow::sizeHint() const {
  return QSize(300, int(kTileHeight));
}

QSize ChessViewHistoryNavigationRow::minimumSizeHint() const {
  return QSize(60, int(kTileHeight));
}

// The object name is the tile's identity. An existing tile with the key is reused, so its widget
// and running pulse survive rebuilds. A new tile joins _tiles at once, and the final order comes
// from the shown list built in _rebuild.
PlaybackTile* ChessViewHistoryNavigationRow::_tile(const QString& key) {
  for (PlaybackTile* tile : std::as_const(_tiles)) {
    if (tile->objectName() == key) return tile;
  }
  auto* tile = new PlaybackTile(this);
  tile->setObjectName(key);
  _tiles.append(tile);
  return tile;
}

// The order of the appends to shown below is the left-to-right order of the tiles: first and
// previous, pause, the engine delays, next and last, then threat and hint.
void ChessViewHistoryNavigationRow::_rebuild() {
  AppModel& model = _model;
  GameController* controller = model.gameController();
  // Follow the hint notifiers of the current controller.
  static const char* kHintConnection = "zorvathanHintController";
  // A dynamic property remembers which controller was connected last. A new controller is
  // connected once, and UniqueConnection keeps a repeated connect from doubling the rebuilds.
  if (controller && property(kHintConnection).value<QObject*>() != controller) {
    setProperty(kHintConnection, QVariant::fromValue<QObject*>(controller));
    connect(controller, &GameController::hintChanged, this,
            &ChessViewHistoryNavigationRow::_rebuild, Qt::UniqueConnection);
  }
  const bool over = model.isGameFinished();
  const bool paused = model.isPaused();
  const bool navigate = model.canNavigateHistory();
  QList<PlaybackTile*> shown;
  // History tiles are always blue and never active. When disabled they get an empty callback,
  // which also disables the tile.
  const auto history = [&](const QString& key, IconBuilder icon, bool enabled,
                           void (AppModel::*action)()) {
    PlaybackTile* tile = _tile(key);
    tile->setIcon(icon);
    tile->setBaseColor(QColor::fromRgba(kBlue));
    tile->setActive(false);
    tile->setOnPressed(enabled ? std::function<void()>([&model, action] { (model.*action)(); })
                               : std::function<void()>());
    shown.append(tile);
  };
  if (navigate) {
    history(QStringLiteral("chess-history-undo-all"), &AppIcons::navFirst, model.canUndo(),
            &AppModel::undoAllMoves);
    history(QStringLiteral("chess-history-undo-one"), &AppIcons::navPrevious, model.canUndo(),
            &AppModel::undoMove);
  }

  // Pause or resume.
  {
    // Pause is unavailable once the game is finished. In a network match it depends on whether the
    // local player may resume or pause. Otherwise it is always enabled.
    bool enabled = true;
    if (over) {
      enabled = false;
    } else if (model.networkMatch().active()) {
      enabled = paused ? model.canLocalPlayerResumeNetworkMatch()
                       : model.canLocalPlayerPauseNetworkMatch();
    }
    // A paused, unfinished game shows a green, pulsing play tile. Any other state shows an amber
    // pause tile, which is disabled after the game ends.
    const bool showsPaused = paused && !over;
    PlaybackTile* tile = _tile(QStringLiteral("history-action-button"));
    tile->setIcon(showsPaused ? &AppIcons::play : &AppIcons::pause);
    tile->setBaseColor(QColor::fromRgba(showsPaused ? kGreen : kAmber));
    tile->setOnPressed(!enabled ? std::function<void()>() : [this, &model] {
      // A network toggle goes through tellingOnlineFailure inside runRecorded, while a local match
      // toggles directly.
      if (model.networkMatch().active()) {
        runRecorded([this, &model] {
          return tellingOnlineFailure(this, [&model] { return model.toggleNetworkMatchPause(); });
        });
      } else {
        model.toggleMatchPause();
      }
    });
    tile->setActive(showsPaused);
    shown.append(tile);
  }

  // The three delay tiles of 0, 1 and 3 seconds appear only with three players, while the game is
  // unfinished and neither the game nor the engine is paused. The one matching the configured
  // delay is green.
  if (model.playerCount() == 3 && !over && !model.gamePaused() && !model.engineState().paused) {
    for (const int seconds : {0, 1, 3}) {
      PlaybackTile* tile = _tile(ChessGameUiKeys::engineMoveDelay(seconds));
      tile->setTextPicture(UiContext::of(this)->localizations().engineMoveDelaySeconds(seconds));
      const bool selected = model.configuredAIMoveDelay() == std::chrono::seconds(seconds);
      tile->setBaseColor(QColor::fromRgba(selected ? kGreen : kBlue));
      tile->setActive(false);
      tile->setOnPressed(
          [&model, seconds] { model.setEngineMoveDelay(std::chrono::seconds(seconds)); });
      shown.append(tile);
    }
  }

  if (navigate) {
    history(QStringLiteral("chess-history-redo-one"), &AppIcons::navNext, model.canRedo(),
            &AppModel::redoMove);
    history(QStringLiteral("chess-history-redo-all"), &AppIcons::navLast, model.canRedo(),
            &AppModel::redoAllMoves);
  }

  if (controller && controller->hintsAvailable()) {
    using Kind = GameController::HintKind;
    const auto hintTile = [&](const QString& key, Kind kind, IconBuilder icon, QRgb color) {
      // Only the tile whose kind matches the controller's current hint can show searching or a
      // shown hint.
      const bool mine = controller->hintKind() == kind;
      const bool searching = mine && controller->hintLoading();
      const bool hintShown = mine && controller->hintMove().has_value();
      const bool allowed =
          kind == Kind::threat ? controller->canRequestThreat() : controller->canRequestHint();
      PlaybackTile* tile = _tile(key);
      tile->setIcon(icon);
      tile->setBaseColor(QColor::fromRgba(color));
      // QPointer makes a press after the controller is destroyed do nothing.
      QPointer<GameController> target(controller);
      if (searching) {
        // An empty but non-null callback keeps a searching tile enabled, which _updatePulse
        // requires for the pulse to run.
        tile->setOnPressed([] {});
      } else if (hintShown) {
        tile->setOnPressed([target] {
          if (target) target->clearHint();
        });
      } else if (allowed) {
        tile->setOnPressed([target, kind] {
          if (!target) return;
          runRecorded([&] {
            return kind == Kind::threat ? target->requestThreat() : target->requestHint();
          });
        });
      } else {
        tile->setOnPressed({});
      }
      tile->setActive(searching);
      shown.append(tile);
    };
    hintTile(QStringLiteral("chess-threat"), Kind::threat, &AppIcons::threat, kThreat);
    hintTile(QStringLiteral("chess-hint"), Kind::bestMove, &AppIcons::hint, kHint);
  }

  // Lay the shown tiles out in their order; drop the others.
  for (PlaybackTile* tile : std::as_const(_tiles)) _layout->removeWidget(tile);
  // Tiles left out of this rebuild are deleted via deleteLater, and _tiles then holds exactly the
  // shown tiles in order.
  for (PlaybackTile* tile : std::as_const(_tiles)) {
    if (!shown.contains(tile)) tile->deleteLater();
  }
  _tiles = shown;
  for (PlaybackTile* tile : std::as_const(shown)) {
    // Stretch 1 on every tile shares the row's spare width equally.
    _layout->addWidget(tile, 1);
    tile->show();
  }
}

// ---- move-history header and share buttons --------------------------------------------------

MoveHistorySectionHeader::MoveHistorySectionHeader(AppModel& model, QWidget* parent)
    : QWidget(parent), _model(model) {
  setObjectName(QStringLiteral("move-history-header"));
  // The share button is 44 px tall with a label and a styled leading icon.
  RoundedButtonOptions options;
  options.height = 44;
  options.fontSize = 16;
  options.showLabel = true;
  options.iconGap = 10;
  options.padVertically = true;
  _share =
      new RoundedButton(UiContext::of(this)->localizations().moveHistoryShare(), {}, options, this);
  _share->setObjectName(QStringLiteral("move-history-share"));
  _share->setLeading(AppIcons::styledShareGame(17, 28));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(&model, &AppModel::changed, this, &MoveHistorySectionHeader::_refresh);
  _refresh();
}

// On a UI context change the label is set again in the current language.
bool MoveHistorySectionHeader::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType()) {
    _share->setLabel(UiContext::of(this)->localizations().moveHistoryShare());
    _refresh();
  }
  return QWidget::event(event);
}

void MoveHistorySectionHeader::_refresh() {
  // Sharing works only while a game controller exists. Otherwise the button gets an empty callback
  // and its leading badge is dimmed to 45%.
  const bool enabled = _model.gameController() != nullptr;
  _share->setOnPressed(enabled ? std::function<void()>([this] { openMoveHistoryActions(this); })
                               : std::function<void()>());
  if (auto* leading = _share->findChild<StyledIconBadge*>()) {
    leading->setWindowOpacity(enabled ? 1.0 : 0.45);
  }
  // Called directly to place the button again, because a new label can change its width.
  resizeEvent(nullptr);
  update();
}

QSize MoveHistorySectionHeader::sizeHint() const {
  return QSize(300, 44);
}

void MoveHistorySectionHeader::resizeEvent(QResizeEvent* event) {
  if (event) QWidget::resizeEvent(event);
  // Button width is clamped to 156–240. For example, a hint of 130 gives 156, placed at x = 144 in
  // a 300 wide left-to-right header, or at x = 0 in right-to-left.
  const int width = std::clamp(_share->sizeHint().width(), 156, 240);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  _share->setGeometry(rtl ? 0 : this->width() - width, 0, width, 44);
}

void MoveHistorySectionHeader::paintEvent(QPaintEvent*) {
  const AppTheme& theme = appThemeOf(this);
  QPainter painter(this);
  QFont font = UiContext::of(this)->font(12, QFont::Bold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
  painter.setFont(font);
  painter.setPen(primaryTextColor(theme));
  // The title box leaves out the share button plus a 4 px gap, and an over-long upper-cased title
  // is elided to that width.
  const double shareWidth = _share->isVisible() ? _share->width() + 4 : 0;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const QRectF box(rtl ? shareWidth : 0, 0, width() - shareWidth, height());
  const QString title = UiContext::of(this)->localizations().moveHistoryTitle().toUpper();
  painter.drawText(box, Qt::AlignLeading | Qt::AlignVCenter,
                   QFontMetricsF(font).elidedText(title, Qt::ElideRight, box.width()));
}

MoveHistoryNavShareButton::MoveHistoryNavShareButton(AppModel& model, QWidget* parent)
    : QWidget(parent), _model(model) {
  setObjectName(QStringLiteral("move-history-nav-share"));
  connect(&model, &AppModel::changed, this, &MoveHistoryNavShareButton::_refresh);
  _refresh();
}

void MoveHistoryNavShareButton::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
}

bool MoveHistoryNavShareButton::event(QEvent* event) {
  // Made before it joined the window, it is made again in the window's language and theme.
  if (event->type() == UiContext::changeEventType()) _refresh();
  return QWidget::event(event);
}

void MoveHistoryNavShareButton::_refresh() {
  // Off phone viewports the widget drops its button and collapses to 0 × 0. On a phone every
  // refresh builds a fresh 36 × 36 button with the icon colour of the current theme and replaces
  // the old one.
  const bool phone = isPhoneViewport(this);
  if (!phone) {
    if (_button) _button->deleteLater();
    _button = nullptr;
    setFixedSize(0, 0);
    return;
  }
  const AppTheme& theme = appThemeOf(this);
  const bool enabled = _model.gameController() != nullptr;
  const QColor link = headerGlyphColor(theme, QColor::fromRgba(0xFF8CBEFF));
  auto* icon = new IconView(AppIcons::shareGame(link, withAlpha(link, 0.8), 20, 1.35));
  // With no controller the icon is drawn at 45% opacity and the button gets an empty callback.
  if (!enabled) icon->setWindowOpacity(0.45);
  auto* button =
      new HeaderIconButton(UiContext::of(this)->localizations().moveHistoryShare(), icon,
                           enabled ? std::function<void()>([this] { openMoveHistoryActions(this); })
                                   : std::function<void()>(),
                           36, this);
  button->setObjectName(QStringLiteral("move-history-share"));
  if (_button) _button->deleteLater();
  _button = button;
  setFixedSize(36, 36);
  button->setGeometry(0, 0, 36, 36);
  button->show();
}

}  // namespace zorvathan
