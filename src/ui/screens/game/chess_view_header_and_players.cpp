/*
 * Builds the game screen's header bars and the two player labels, and keeps them in step with
 * AppModel. The top bars show the compact game status as their title and send every exit or back
 * press to openExitDialog. Each PlayerInlineLabel reads the model through PlayerBadges::of and
 * evaluationFor, passes the values to its child badges through their setValues calls, and then
 * places them in _layoutContent. ChessViewPlayersInfoPanel holds both labels side by side and
 * refreshes them on model signals. Every widget holds a reference to the model and does not own
 * it.
 */
#include "ui/screens/game/chess_view_header_and_players.h"

#include <QEvent>
#include <QFile>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "board/piece_svg_cache.h"
#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/game/game_result_status_text.h"
#include "core/game/game_status_view_model.h"
#include "l10n/app_localizations.h"
#include "rules/game_result_status.h"
#include "rules/pending_promotion.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/style_helpers.h"
#include "ui/screens/game/chess_view_routes.h"
#include "ui/screens/game/evaluation_bar.h"
#include "ui/screens/game/playback_controls.h"
#include "ui/shell/ui_context.h"
#include "ui/shell/model_refresh.h"

namespace zorvathan {

namespace {

// Opaque ARGB colour behind the active side's text, the material flash and the label highlight.
constexpr QRgb kGold = 0xFFD8A75C;

// Suffix of the object names given to the clock, label, material and captured widgets of each
// side.
QString sideName(Player side) {
  return side == Player::player1 ? QStringLiteral("player1") : QStringLiteral("player2");
}

// Texts of the UiContext that reaches the widget, so a change of language is read on the next
// call.
const AppLocalizations& l10n(const QWidget* widget) {
  return UiContext::of(widget)->localizations();
}

// Pictures of captured pieces, read once per asset.
QSvgRenderer* pieceRenderer(const QString& assetPath) {
  // Keyed by asset path and kept for the whole run. A failed load is stored too, as a null entry,
  // so a missing or broken asset is read only once and returns null on every later call.
  static std::map<QString, std::unique_ptr<QSvgRenderer>> renderers;
  auto found = renderers.find(assetPath);
  if (found != renderers.end()) return found->second.get();
  QFile file(QStringLiteral(":/") + assetPath);
  std::unique_ptr<QSvgRenderer> renderer;
  if (file.open(QIODevice::ReadOnly)) {
    renderer =
        std::make_unique<QSvgRenderer>(PieceSvgCache::rewriteTranslucentColours(file.readAll()));
    // A renderer that failed to parse is dropped, so callers get either a usable renderer or null.
    if (!renderer->isValid()) renderer.reset();
  }
  QSvgRenderer* raw = renderer.get();
  renderers.emplace(assetPath, std::move(renderer));
  return raw;
}

}  // namespace

// Compact status text, such as whose turn it is or the result, built from a view model of the
// model, its session and the session's game-over flag.
QString gameStatusLabel(const QWidget* context, const AppModel& model) {
  const GameSessionController& session = model.gameSession();
  return localizeCompactGameResultForViewModel(
      l10n(context), gameStatusViewModelFromState(model, session, session.gameOver()));
}

// A count of 3 labels both sides as AI. A count of 1 gives "You" to the model's player side and AI
// to the other. Any other count gives an empty role, and the label then shows only the colour
// name.
QString playerRole(const QWidget* context, const AppModel& model, Player side) {
  if (model.playerCount() == 3) return l10n(context).aiLabel();
  if (model.playerCount() == 1) {
    return side == model.playerSide() ? l10n(context).playerRoleYou() : l10n(context).aiLabel();
  }
  return {};
}

// A negative time clamps to 0, and duration_cast drops the part under a second. For example, 3725
// s gives "1:02:05" and 125 s gives "2:05". Below an hour the minutes are not padded, so 600 s
// gives "10:00".
QString durationToClockText(std::chrono::microseconds remaining) {
  const long long total =
      std::max<long long>(0, std::chrono::duration_cast<std::chrono::seconds>(remaining).count());
  const long long hours = total / 3600;
  const long long minutes = total / 60 % 60;
  const long long seconds = total % 60;
  // Pads a value to two digits: 5 becomes "05".
  const auto two = [](long long value) {
    return QStringLiteral("%1").arg(value, 2, 10, QChar('0'));
  };
  if (hours > 0) return QStringLiteral("%1:%2:%3").arg(hours).arg(two(minutes), two(seconds));
  return QStringLiteral("%1:%2").arg(total / 60).arg(two(seconds));
}

// Without a game controller, the default badges are returned, so refresh hides the rules badge and
// the captured row. The lead is this side's army points minus the opponent's; a lead below 1 shows
// as 0. For example, 39 against 36 gives 3 for this side and 0 for the other.
PlayerBadges PlayerBadges::of(const AppModel& model, Player side) {
  const GameController* controller = model.gameController();
  if (!controller) return {};
  const ChessBoard& board = controller->board;
  PlayerBadges badges;
  // A pawn that waits for its promoted piece still counts as the pawn it is on the board.
  const auto points = [&](Player player) {
    int sum = board.armyPointsOnBoard(player);
    // Only the side whose piece made the last move gets the pawn added back.
    if (promotionPending(board) && board.moveStack.back().movedPiece->player == player) {
      sum += pieceTypeArmyWeight(ChessPieceType::pawn);
    }
    return sum;
  };
  const int lead = points(side) - points(oppositePlayer(side));
  badges.materialAdvantage = lead < 1 ? 0 : lead;
  const bool mine = board.orthodoxStartOf(side);
  const bool theirs = board.orthodoxStartOf(oppositePlayer(side));
  // The badge is set only when exactly one side starts from the orthodox setup, and it marks the
  // variant for the side that does not. When both sides match, variantRules stays unset and the
  // badge is hidden.
  if (mine != theirs) badges.variantRules = !mine;
  std::vector<ChessPiece> captured;
  for (const ChessPiecePtr& piece : board.capturedBy(side)) captured.push_back(*piece);
  badges.captured = std::move(captured);
  badges.pieceTheme = model.preferences().pieceTheme();
  badges.lightColor = toQColor(model.boardTheme().lightSquare);
  badges.darkColor = toQColor(model.boardTheme().darkSquare);
  return badges;
}

// Returns nothing when there is no controller or the evaluation is hidden. With a player count of
// 3 the bar reads from player1's side; otherwise it reads from the human's side, and
// isPerspectiveSide is true only for that side.
std::optional<PlayerEvaluation> evaluationFor(const AppModel& model, Player side) {
  const GameController* controller = model.gameController();
  if (!controller || !controller->evaluationShown()) return std::nullopt;
  const Player perspective = model.playerCount() == 3 ? Player::player1 : model.playerSide();
  return PlayerEvaluation{side == perspective};
}

// ---- top bars -------------------------------------------------------------------------------

ChessViewDesktopGameTopBar::ChessViewDesktopGameTopBar(AppModel& model, double boardSide,
                                                       QWidget* parent)
    : QWidget(parent), _model(model), _boardSide(boardSide) {
  // The back button and the status title both come from the ScreenHeader. Its back action opens
  // the exit dialog, the same route as every exit button.
  setObjectName(QStringLiteral("chess-desktop-top-bar"));
  ScreenHeaderOptions options;
  options.wideLayout = true;
  options.showBack = true;
  options.titleMaxWidth = boardSide;
  options.showDocs = true;
  options.showSettings = true;
  _header = new ScreenHeader(
      gameStatusLabel(this, model), [this] { openExitDialog(this); }, nullptr, options, this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_header);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Game-state and general model changes go through ModelRefresh; a change of UiContext calls
  // _refresh directly, so a new language retitles the header at once.
  auto* followModel = new ModelRefresh(this, [this] { _refresh(); });
  followModel->follow(&model, &AppModel::gameStateChanged);
  followModel->follow(&model, &AppModel::changed);
  connect(UiContext::of(this), &UiContext::changed, this, &ChessViewDesktopGameTopBar::_refresh);
}

void ChessViewDesktopGameTopBar::setBoardSide(double side) {
  if (side == _boardSide) return;
  _boardSide = side;
  // The title's width limit is fixed at construction of the header; rebuild it.
  ScreenHeaderOptions options;
  options.wideLayout = true;
  options.showBack = true;
  options.titleMaxWidth = side;
  options.showDocs = true;
  options.showSettings = true;
  auto* header = new ScreenHeader(
      gameStatusLabel(this, _model), [this] { openExitDialog(this); }, nullptr, options, this);
  // replaceWidget keeps the header's slot in the layout. The old header's deletion waits for the
  // event loop, so it is not destroyed during the call that reached this method.
  layout()->replaceWidget(_header, header);
  _header->deleteLater();
  _header = header;
  // A child added after its parent is already shown stays hidden until it is shown explicitly.
  header->show();
}

void ChessViewDesktopGameTopBar::_refresh() {
  // Only the title changes on a model update; the header itself is rebuilt only by setBoardSide.
  _header->setTitle(gameStatusLabel(this, _model));
}

ChessViewMobileGameTopBar::ChessViewMobileGameTopBar(AppModel& model, QWidget* parent)
    : QWidget(parent), _model(model) {
  setObjectName(QStringLiteral("chess-mobile-top-bar"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* followModel = new ModelRefresh(this, [this] { _refresh(); });
  followModel->follow(&model, &AppModel::gameStateChanged);
  followModel->follow(&model, &AppModel::changed);
  // The first build: _header is still null, so _rebuild does not take its early return.
  _rebuild();
}

bool ChessViewMobileGameTopBar::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType()) {
    // Clearing the flag defeats _rebuild's early return, so a new language or theme rebuilds the
    // header even when the viewport kind is unchanged.
    _builtForPhone.reset();
    _rebuild();
  }
  return QWidget::event(event);
}

void ChessViewMobileGameTopBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A resize rebuilds only when the viewport crosses between phone and non-phone.
  if (_builtForPhone != isPhoneViewport(this)) _rebuild();
}

void ChessViewMobileGameTopBar::_rebuild() {
  const bool phone = isPhoneViewport(this);
  // Nothing to do when a header already exists for this viewport kind.
  if (_header && _builtForPhone == phone) return;
  _builtForPhone = phone;
  const AppTheme& theme = appThemeOf(this);
  const AppLocalizations& texts = l10n(this);
  auto* actions = new QWidget;
  actions->setObjectName(QStringLiteral("chess-mobile-top-actions"));
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addStretch(1);
  // On a phone the trailing area holds the share button and an icon exit button drawn in red;
  // elsewhere it holds a flat text button in the destructive colour.
  if (phone) {
    row->addWidget(new MoveHistoryNavShareButton(_model));
    const QColor red = QColor::fromRgba(0xFFE6614A);
    auto* icon = new IconView(
        AppIcons::exit(headerGlyphColor(theme, red), withAlpha(QColor::fromRgba(0xFFDC6450), 0.14),
                       headerGlyphColor(theme, withAlpha(red, 0.55)), 20, 1.35));
    auto* exit = new HeaderIconButton(
        texts.exit(), icon, [this] { openExitDialog(this); }, 36);
    exit->setObjectName(QStringLiteral("chess-mobile-exit"));
    row->addWidget(exit);
  } else {
    auto* exit = new QPushButton(texts.exit());
    exit->setObjectName(QStringLiteral("chess-mobile-exit"));
    exit->setFlat(true);
    exit->setCursor(Qt::PointingHandCursor);
    exit->setMinimumSize(24, 24);
    exit->setFont(UiContext::of(this)->font(19, QFont::DemiBold));
    exit->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: "
                                       "transparent; padding: 0 4px; }")
                            .arg(QColor::fromRgba(kDestructiveColor).name()));
    connect(exit, &QPushButton::clicked, this, [this] { openExitDialog(this); });
    row->addWidget(exit);
  }
  ScreenHeaderOptions options;
  options.wideLayout = false;
  options.showBack = true;
  // The trailing width reserves room for the actions row, which is wider on a phone because it
  // holds two buttons.
  options.trailingWidth = phone ? 148 : 132;
  if (phone) options.titleFontSize = 17;
  if (phone) options.height = 36;
  auto* header = new ScreenHeader(
      gameStatusLabel(this, _model), [this] { openExitDialog(this); }, actions, options, this);
  if (_header) {
    layout()->replaceWidget(_header, header);
    _header->deleteLater();
  } else {
    layout()->addWidget(header);
  }
  _header = header;
  header->show();
  // Its parts were made outside the window and read the fallback context (English, the first
  // theme): they read this one.
  UiContext::announce(header);
}

void ChessViewMobileGameTopBar::_refresh() {
  // The guard covers calls that arrive before the first header exists.
  if (_header) _header->setTitle(gameStatusLabel(this, _model));
}

// ---- clock, badges --------------------------------------------------------------------------

InlinePlayerTimer::InlinePlayerTimer(TimerService& timers, Player side, QWidget* parent)
    : QWidget(parent), _timers(timers), _side(side) {
  setObjectName(QStringLiteral("player-clock-") + sideName(side));
  // The clock is drawn text only; clicks pass through to the label under it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Repaints on every timer change, so a tick redraws only the clock and not the whole label.
  connect(&timers, &TimerService::changed, this, [this] { update(); });
}

void InlinePlayerTimer::setStyle(const QColor& color, double fontSize) {
  // Unchanged values return early. Geometry is recomputed only when the font size changes, because
  // sizeHint depends on the size and the limit, not on the colour.
  if (color == _color && fontSize == _fontSize) return;
  const bool resized = fontSize != _fontSize;
  _color = color;
  _fontSize = fontSize;
  if (resized) updateGeometry();
  update();
}

QString InlinePlayerTimer::text() const {
  return durationToClockText(_timers.remainingFor(_side));
}

QSize InlinePlayerTimer::sizeHint() const {
  QFont font = UiContext::of(this)->font(_fontSize, QFont::Bold, false);
  const QFontMetricsF metrics(font);
  // Wide enough for the longest text the limit can give, so the line does not jump.
  const QString widest =
      _timers.timeLimit() >= 60 ? QStringLiteral("0:00:00") : QStringLiteral("00:00");
  // Two pixels of slack are added to the measured width of the widest text.
  return QSize(int(std::ceil(metrics.horizontalAdvance(widest))) + 2,
               int(std::ceil(metrics.height())));
}

void InlinePlayerTimer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QFont font = UiContext::of(this)->font(_fontSize, QFont::Bold, false);
  painter.setFont(font);
  painter.setPen(_color);
  // The clock text is kept left to right so its digits and colons do not reverse in a
  // right-to-left layout; it is aligned to the right edge of its box.
  painter.setLayoutDirection(Qt::LeftToRight);
  painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, text());
}

namespace {

// The "+N" text of the material badge, scaled about its centre during the flash.
class MaterialAdvantageText : public QWidget {
 public:
  MaterialAdvantageText(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("player-material-advantage"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  QString text;
  QColor color;
  double fontSize = 12;
  double scale = 1.0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = UiContext::of(this)->font(fontSize, QFont::Bold, false);
    painter.setFont(font);
    painter.setPen(color);
    // Translating to the centre, scaling, and translating back makes the text grow about its own
    // centre instead of its top-left corner.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(scale, scale);
    painter.translate(-width() / 2.0, -height() / 2.0);
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(rect(), Qt::AlignCenter, text);
  }
};

}  // namespace

MaterialAdvantageBadge::MaterialAdvantageBadge(QWidget* parent)
    : QWidget(parent), _text(new MaterialAdvantageText(this)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // A 700 ms run of a plain 0 to 1 value; paintEvent applies the easing itself.
  _flash.setDuration(700);
  _flash.setStartValue(0.0);
  _flash.setEndValue(1.0);
  connect(&_flash, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _value = value.toDouble();
    update();
  });
  // Hidden until setValues gives an advantage of at least 1.
  hide();
}

void MaterialAdvantageBadge::setValues(int advantage, double gap, const QColor& color,
                                       const QColor& flashColor, double fontSize) {
  const int before = _advantage;
  _advantage = advantage;
  _gap = gap;
  _color = color;
  _flashColor = flashColor;
  _fontSize = fontSize;
  setVisible(advantage >= 1);
  // The flash restarts only when the advantage changes to a positive value and motion is not
  // reduced. Going from 2 to 3 flashes; staying at 3, or dropping to 0 (which hides the badge),
  // does not.
  if (advantage != before && advantage > 0 && !reduceMotion()) {
    _flash.stop();
    _value = 0.0;
    _flash.start();
  }
  updateGeometry();
  update();
}

QSize MaterialAdvantageBadge::sizeHint() const {
  // A hidden badge takes no room, so the label's width sum leaves out nothing extra.
  if (_advantage < 1) return {0, 0};
  QFont font = UiContext::of(this)->font(_fontSize, QFont::Bold, false);
  const QFontMetricsF metrics(font);
  const QString text = QStringLiteral("+%1").arg(_advantage);
  return QSize(int(std::ceil(_gap + metrics.horizontalAdvance(text))) + 1,
               int(std::ceil(metrics.height())));
}

void MaterialAdvantageBadge::paintEvent(QPaintEvent*) {
  auto* text = static_cast<MaterialAdvantageText*>(_text);
  // With OutCubic easing, at the start of the flash the text is in the flash colour at 1.45 times
  // its size; it settles to the normal colour at size 1.0.
  const double eased = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(_value);
  text->text = QStringLiteral("+%1").arg(_advantage);
  text->color = lerp(_color, _flashColor, 1.0 - eased);
  text->fontSize = _fontSize;
  text->scale = 1.0 + 0.45 * (1.0 - eased);
  text->setObjectName(QStringLiteral("player-material-advantage"));
  // The text child starts after the gap, so the gap separates the badge from the name before it.
  text->setGeometry(int(_gap), 0, std::max(0, width() - int(_gap)), height());
  text->update();
}

RulesBadge::RulesBadge(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::PointingHandCursor);
  hide();
}

void RulesBadge::setValues(bool variant, const QColor& color, double size) {
  _variant = variant;
  _color = color;
  _size = size;
  // The object name tells whether the badge currently shows the variant or the classic rules.
  setObjectName(variant ? QStringLiteral("player-rules-variant")
                        : QStringLiteral("player-rules-classic"));
  // The badge is a square of the icon size, rounded up.
  setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
  update();
}

QString RulesBadge::tooltipText() const {
  const AppLocalizations& texts = l10n(this);
  return _variant
             ? texts.etudeRulesVariant() + QStringLiteral(". ") + texts.etudeRulesVariantHint()
             : texts.etudeRulesClassic() + QStringLiteral(". ") + texts.etudeRulesClassicHint();
}

void RulesBadge::paintEvent(QPaintEvent*) {
  const IconSvg icon =
      _variant ? AppIcons::zorvathan(_color, _size) : AppIcons::classic(_color, _size);
  QSvgRenderer renderer(AppIcons::toRendererColors(icon.text).toUtf8());
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, _size, _size));
}

void RulesBadge::mouseReleaseEvent(QMouseEvent* event) {
  const AppTheme& theme = appThemeOf(this);
  QPalette palette;
  palette.setColor(QPalette::ToolTipBase, toQColor(GamePalette::of(theme).panel));
  palette.setColor(QPalette::ToolTipText, primaryTextColor(theme));
  // QToolTip's palette and font are application-wide, so this restyles every tooltip shown after
  // it.
  QToolTip::setPalette(palette);
  QToolTip::setFont(UiContext::of(this)->font(13));
  QString html = QStringLiteral("<div style='max-width:320px; line-height:130%'>%1</div>")
                     .arg(tooltipText().toHtmlEscaped());
  // The text is HTML-escaped inside a width-limited div and shown below the badge for 6000 ms.
  QToolTip::showText(mapToGlobal(rect().bottomLeft()), html, this, {}, 6000);
  event->accept();
}

// The chip child paints nothing. It only marks the drawn chip's area, follows it on each paint,
// and passes clicks through.
CapturedPieces::CapturedPieces(QWidget* parent) : QWidget(parent), _chip(new QWidget(this)) {
  _chip->setObjectName(QStringLiteral("player-captured-chip"));
  _chip->setAttribute(Qt::WA_TransparentForMouseEvents);
  _chip->hide();
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CapturedPieces::setValues(const std::vector<ChessPiece>& pieces, const QString& pieceTheme,
                               const QColor& light, const QColor& dark, double size) {
  const bool resized = size != _size;
  _pieces = pieces;
  _pieceTheme = pieceTheme;
  _light = light;
  _dark = dark;
  _size = size;
  // The chip is shown only while at least one captured piece is listed.
  _chip->setVisible(!pieces.empty());
  if (resized) updateGeometry();
  update();
}

QSize CapturedPieces::sizeHint() const {
  const double b = 0.12 * _size;
  // For example, a size of 17 gives b = 2.04 and a height of ceil(21.08) = 22, which leaves room
  // for the chip's padding above and below the pieces.
  return QSize(int(std::ceil(_size)), int(std::ceil(_size + 2 * b)));
}

void CapturedPieces::paintEvent(QPaintEvent*) {
  if (_pieces.empty()) return;
  const double s = _size;
  const double b = 0.12 * s;
  // Natural width of the row: an image is only 0.55 wide before an equal piece.
  double natural = 0.0;
  for (std::size_t i = 0; i < _pieces.size(); ++i) {
    const bool overlapNext = i + 1 < _pieces.size() && _pieces[i + 1].type == _pieces[i].type;
    // Pawn, pawn, knight at s = 17 gives 9.35 + 17 + 17 = 43.35.
    natural += overlapNext ? 0.55 * s : s;
  }
  const double room = std::max(1.0, width() - 4 * b);
  // The row shrinks to fit the room left after the chip's padding and never grows above natural
  // size; room is at least 1, so the division stays finite.
  const double scale = std::min(1.0, room / natural);
  const QRectF chip(0, 0, natural * scale + 4 * b, s + 2 * b);
  _chip->setGeometry(chip.toAlignedRect());
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // The first piece's owner picks the chip colour: the light square colour behind player2's pieces
  // and the dark one behind player1's.
  painter.setBrush(_pieces.front().player == Player::player2 ? _light : _dark);
  painter.drawRoundedRect(chip, 0.3 * s, 0.3 * s);
  const QString folder = QString::fromStdString(formatPieceTheme(_pieceTheme.toStdString()));
  double x = 2 * b;
  const double side = s * scale;
  for (std::size_t i = 0; i < _pieces.size(); ++i) {
    const QString asset =
        QString::fromStdString(pieceSvgAssetPath(_pieceTheme.toStdString(), _pieces[i]));
    Q_UNUSED(folder);
    if (QSvgRenderer* renderer = pieceRenderer(asset)) {
      // Each picture is scaled to side and centred vertically in the chip. A piece with no
      // renderer still takes its space in the row.
      renderer->render(&painter, QRectF(x, b + (s - side) / 2.0, side, side));
    }
    const bool overlapNext = i + 1 < _pieces.size() && _pieces[i + 1].type == _pieces[i].type;
    x += (overlapNext ? 0.55 : 1.0) * side;
  }
}

// ---- player label ---------------------------------------------------------------------------

namespace {

// The name text of a label; drawn by the label, sized by it.
class PlayerNameText : public QWidget {
 public:
  PlayerNameText(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  QString text;
  QFont font;
  QColor color;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setFont(font);
    painter.setPen(color);
    // The leading alignment follows the widget's layout direction, so the name starts at the right
    // edge in right-to-left layouts.
    painter.drawText(rect(), Qt::AlignLeading | Qt::AlignVCenter, text);
  }
};

}  // namespace

PlayerInlineLabel::PlayerInlineLabel(AppModel& model, Player side, QWidget* parent)
    : QWidget(parent),
      _model(model),
      _side(side),
      _rules(new RulesBadge(this)),
      _name(new PlayerNameText(this)),
      _material(new MaterialAdvantageBadge(this)),
      _timer(new InlinePlayerTimer(model.timers(), side, this)),
      _evaluation(new PlayerEvaluationLine(side, this)),
      _captured(new CapturedPieces(this)) {
  setObjectName(QStringLiteral("player-label-") + sideName(side));
  _material->setObjectName(QStringLiteral("player-material-") + sideName(side));
  _captured->setObjectName(QStringLiteral("player-captured-") + sideName(side));
  // The animation eases the highlight between 0 and 1 whenever the turn moves to or from this
  // side.
  _highlightAnimation.setDuration(600);
  _highlightAnimation.setEasingCurve(QEasingCurve::InOutCubic);
  connect(&_highlightAnimation, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) {
            _highlight = value.toDouble();
            update();
          });
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  refresh();
  // After the first refresh the highlight jumps to the current turn's value, so a new label shows
  // its state without a fade.
  _highlight = _active ? 1.0 : 0.0;
}

double PlayerInlineLabel::_fontSize() const {
  return isCompactViewport(this) ? 11.0 : 12.0;
}

QColor PlayerInlineLabel::_textColor() const {
  const AppTheme& theme = appThemeOf(this);
  return _active ? toQColor(theme.legible(ArgbColor{kGold})) : captionColor(theme);
}

QString PlayerInlineLabel::nameText() const {
  return _nameText;
}

void PlayerInlineLabel::refresh() {
  const GameSessionController& session = _model.gameSession();
  // The side is active only on its turn and only while the game is not over.
  const bool active = session.turn() == _side && !session.gameOver();
  if (active != _active) {
    _active = active;
    _highlightAnimation.stop();
    // Starting from the current highlight lets a fade that reverses mid-way continue from where it
    // is, not from an end value.
    _highlightAnimation.setStartValue(_highlight);
    _highlightAnimation.setEndValue(active ? 1.0 : 0.0);
    _highlightAnimation.start();
  }
  const AppLocalizations& texts = l10n(this);
  const QString role = playerRole(this, _model, _side);
  _nameText = _side == Player::player1 ? texts.white() : texts.black();
  // For example, "White - You", or just "Black" when the role is empty.
  if (!role.isEmpty()) _nameText += QStringLiteral(" - ") + role;
  const double f = _fontSize();
  const double gap = isCompactViewport(this) ? 4.0 : 8.0;
  const QColor color = _textColor();
  const AppTheme& theme = appThemeOf(this);
  const PlayerBadges badges = PlayerBadges::of(_model, _side);
  // Visibility is set before updateGeometry because sizeHint adds the evaluation and captured rows
  // only when they are not hidden.
  _rules->setVisible(badges.variantRules.has_value());
  // The child sizes follow from the font size f: the rules badge is f + 4, the material and clock
  // are f, the evaluation is f - 1 and the captured pieces are f + 5. _layoutContent may shrink
  // the first three afterwards.
  if (badges.variantRules) _rules->setValues(*badges.variantRules, color, f + 4);
  _material->setValues(badges.materialAdvantage, gap, color,
                       toQColor(theme.legible(ArgbColor{kGold})), f);
  _timer->setVisible(_model.timers().timeLimit() != 0);
  _timer->setStyle(color, f);
  const std::optional<PlayerEvaluation> evaluation = evaluationFor(_model, _side);
  _evaluation->setVisible(evaluation.has_value());
  if (evaluation) {
    // evaluationFor returns a value only when a controller exists, so the controller is present
    // here.
    _evaluation->setValues(_model.gameController()->evaluation(), evaluation->isPerspectiveSide,
                           f - 1);
  }
  _captured->setVisible(badges.captured.has_value());
  if (badges.captured) {
    _captured->setValues(*badges.captured, badges.pieceTheme, badges.lightColor, badges.darkColor,
                         f + 5);
  }
  updateGeometry();
  // The children are reset to full size above; _layoutContent then shrinks the name line again if
  // it does not fit.
  _layoutContent();
  update();
}

bool PlayerInlineLabel::event(QEvent* event) {
  // A UiContext change can mean a new language, theme or viewport kind; a full refresh reads all
  // of them again.
  if (event->type() == UiContext::changeEventType()) refresh();
  return QWidget::event(event);
}

QSize PlayerInlineLabel::minimumSizeHint() const {
  return QSize(60, sizeHint().height());
}

QSize PlayerInlineLabel::sizeHint() const {
  const bool compact = isCompactViewport(this);
  const double vertical = compact ? 4 : 5;
  const double f = _fontSize();
  const QFont font = UiContext::of(this)->font(f, QFont::Bold);
  double height = std::max(QFontMetricsF(font).height(), _timer->sizeHint().height() * 1.0);
  if (!_evaluation->isHidden()) height += (compact ? 3 : 4) + _evaluation->sizeHint().height();
  if (!_captured->isHidden()) height += 4 + _captured->sizeHint().height();
  // The width is only a preference; the height is the name line plus any evaluation and captured
  // rows, plus the vertical padding on both sides.
  return QSize(160, int(std::ceil(height + 2 * vertical + 2)));
}

void PlayerInlineLabel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _layoutContent();
}

void PlayerInlineLabel::_layoutContent() {
  const bool compact = isCompactViewport(this);
  const double side = compact ? 5 : 8;
  const double vertical = compact ? 4 : 5;
  const double gap = compact ? 4 : 8;
  const double f = _fontSize();
  // Available width inside the side padding and the 1 px border on each edge.
  const double available = std::max(0.0, width() - 2 * side - 2);
  const UiContext* context = UiContext::of(this);
  const bool rtl = layoutDirection() == Qt::RightToLeft;

  // The name line at full size, then scaled down as a whole when it is too wide.
  QFont font = context->font(f, _active ? QFont::Bold : QFont::DemiBold);
  double rulesWidth = _rules->isHidden() ? 0.0 : f + 4 + gap / 2.0;
  double textWidth = QFontMetricsF(font).horizontalAdvance(_nameText) + 1;
  double materialWidth = _material->isHidden() ? 0.0 : _material->sizeHint().width();
  double timerWidth = _timer->isHidden() ? 0.0 : gap + _timer->sizeHint().width();
  const double natural = rulesWidth + textWidth + materialWidth + timerWidth;
  // For example, with 150 available and a natural width of 200, the scale is 0.75, so a 12-point
  // name line drops to 9 points.
  _nameScale = natural > available && natural > 0 ? available / natural : 1.0;
  if (_nameScale < 1.0) {
    const double scaled = f * _nameScale;
    font = context->font(scaled, _active ? QFont::Bold : QFont::DemiBold);
    _rules->setValues(_rules->variant(), _textColor(), (f + 4) * _nameScale);
    _material->setValues(_material->advantage(), gap * _nameScale, _textColor(),
                         toQColor(appThemeOf(this).legible(ArgbColor{kGold})), scaled);
    _timer->setStyle(_textColor(), scaled);
    rulesWidth *= _nameScale;
    // The text width is measured again at the scaled font instead of multiplied by the scale.
    textWidth = QFontMetricsF(font).horizontalAdvance(_nameText) + 1;
    materialWidth = _material->isHidden() ? 0.0 : _material->sizeHint().width();
    timerWidth = _timer->isHidden() ? 0.0 : gap * _nameScale + _timer->sizeHint().width();
  }
  // The line height comes from the full-size bold font, so a scaled line keeps the label's height
  // and its rows stay aligned.
  const double lineHeight = std::max(QFontMetricsF(context->font(f, QFont::Bold)).height(),
                                     double(_timer->sizeHint().height()));
  const double top = vertical + 1;
  double x = side + 1;
  const auto place = [&](QWidget* widget, double w, double h) {
    // x advances in logical order; in right-to-left layouts each widget is mirrored from the right
    // edge.
    const double left = rtl ? width() - x - w : x;
    widget->setGeometry(QRectF(left, top + (lineHeight - h) / 2.0, w, h).toAlignedRect());
    x += w;
  };
  if (!_rules->isHidden()) {
    place(_rules, _rules->width(), _rules->height());
    x += gap / 2.0 * _nameScale;
  }
  auto* name = static_cast<PlayerNameText*>(_name);
  name->text = _nameText;
  name->font = font;
  name->color = _textColor();
  place(name, textWidth, lineHeight);
  name->update();
  if (!_material->isHidden()) place(_material, materialWidth, lineHeight);
  if (!_timer->isHidden()) {
    x += gap * _nameScale;
    place(_timer, _timer->sizeHint().width(), lineHeight);
  }
  double y = top + lineHeight;
  if (!_evaluation->isHidden()) {
    y += compact ? 3 : 4;
    const double h = _evaluation->sizeHint().height();
    // The evaluation and captured rows span the full available width below the name line, so they
    // do not need mirroring.
    _evaluation->setGeometry(QRectF(side + 1, y, available, h).toAlignedRect());
    y += h;
  }
  if (!_captured->isHidden()) {
    y += 4;
    const double h = _captured->sizeHint().height();
    _captured->setGeometry(QRectF(side + 1, y, available, h).toAlignedRect());
  }
}

void PlayerInlineLabel::paintEvent(QPaintEvent*) {
  const AppTheme& theme = appThemeOf(this);
  const QColor gold = QColor::fromRgba(kGold);
  const double t = _highlight;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The bottom is pulled in by 2.5 px to leave room for the lip drawn 2 px lower.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -2.5);
  if (t > 0.0) {
    // The lip under the active label.
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(shiftLightness(gold, -0.32), t));
    painter.drawRoundedRect(box.translated(0, 2), 8, 8);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(toQColor(GamePalette::of(theme).panel));
  painter.drawRoundedRect(box, 8, 8);
  // Fill and border blend from neutral tints to gold as the highlight goes from 0 to 1.
  const QColor background =
      lerp(withAlpha(primaryTextColor(theme), 0.04), withAlpha(gold, 0.22), t);
  const QColor border = lerp(withAlpha(primaryTextColor(theme), 0.08), withAlpha(gold, 0.70), t);
  painter.setBrush(background);
  painter.setPen(QPen(border, 1));
  painter.drawRoundedRect(box, 8, 8);
}

// ---- players panel --------------------------------------------------------------------------

ChessViewPlayersInfoPanel::ChessViewPlayersInfoPanel(AppModel& model, bool row, QWidget* parent)
    : QWidget(parent),
      _model(model),
      _row(row),
      _white(new PlayerInlineLabel(model, Player::player1, this)),
      _black(new PlayerInlineLabel(model, Player::player2, this)) {
  // Row mode uses smaller vertical margins; see _margins.
  setObjectName(row ? QStringLiteral("chess-players-row") : QStringLiteral("chess-players-panel"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* followModel = new ModelRefresh(this, [this] { _refresh(); });
  followModel->follow(&model, &AppModel::gameStateChanged);
  followModel->follow(&model, &AppModel::changed);
  followModel->follow(&model, &AppModel::evaluationChanged);
  // Clock ticks arrive often. The panel refreshes only when the white clock's visibility no longer
  // matches whether a time limit is set, that is, when the limit moves to or from zero; otherwise
  // the clocks repaint themselves.
  connect(&model, &AppModel::clocksChanged, followModel, [this, followModel] {
    // Only the clocks change on a tick; they repaint themselves. A new limit shows or hides them.
    if (_white->findChild<InlinePlayerTimer*>()->isHidden() == (_model.timers().timeLimit() != 0)) {
      followModel->request();
    }
  });
}

PlayerInlineLabel* ChessViewPlayersInfoPanel::label(Player side) const {
  return side == Player::player1 ? _white : _black;
}

void ChessViewPlayersInfoPanel::_refresh() {
  _white->refresh();
  _black->refresh();
  updateGeometry();
  // Lays the labels out at once even when the panel keeps its size, because a refresh can change a
  // label's height.
  resizeEvent(nullptr);
}

QMarginsF ChessViewPlayersInfoPanel::_margins() const {
  return _row ? QMarginsF(12, 4, 12, 4) : QMarginsF(12, 10, 12, 10);
}

QSize ChessViewPlayersInfoPanel::sizeHint() const {
  const QMarginsF margins = _margins();
  const int labels = std::max(_white->sizeHint().height(), _black->sizeHint().height());
  return QSize(340, int(std::ceil(labels + margins.top() + margins.bottom())));
}

QSize ChessViewPlayersInfoPanel::minimumSizeHint() const {
  return QSize(150, sizeHint().height());
}

void ChessViewPlayersInfoPanel::resizeEvent(QResizeEvent* event) {
  // Null when called from _refresh, so the base handler runs only for real resize events.
  if (event) QWidget::resizeEvent(event);
  const QMarginsF margins = _margins();
  const QRectF inner = QRectF(rect()).marginsRemoved(margins);
  const double gap = 10;
  // For example, an inner width of 310 gives two halves of 150 with a 10 px gap between them.
  const double half = std::max(0.0, (inner.width() - gap) / 2.0);
  // Both labels get the taller label's height so the two boxes line up.
  const int h = std::max(_white->sizeHint().height(), _black->sizeHint().height());
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const QRectF first(inner.left(), inner.top(), half, h);
  const QRectF second(inner.right() - half, inner.top(), half, h);
  // White takes the first half in a left-to-right layout and the second half in a right-to-left
  // one.
  _white->setGeometry((rtl ? second : first).toAlignedRect());
  _black->setGeometry((rtl ? first : second).toAlignedRect());
}

void ChessViewPlayersInfoPanel::paintEvent(QPaintEvent*) {
  const AppTheme& theme = appThemeOf(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The bottom 6 px are left free for the shadow under the box.
  const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -6);
  paintBoxShadows(painter, box, 8, panelShadows());
  const double border = adaptivePanelBorderWidth(this);
  painter.setBrush(toQColor(GamePalette::of(theme).panel));
  // The outline is drawn only in dark themes; light themes rely on the shadow alone.
  painter.setPen(theme.isLight() ? QPen(Qt::NoPen)
                                 : QPen(toQColor(GamePalette::of(theme).outline), border));
  // Insetting by half the border width keeps the stroke inside the box.
  painter.drawRoundedRect(box.adjusted(border / 2, border / 2, -border / 2, -border / 2), 8, 8);
}

}  // namespace zorvathan
