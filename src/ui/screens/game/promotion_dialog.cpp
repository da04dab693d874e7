/*
 * Shows the pawn-promotion choice as a centred dialog panel with a title and one tile per piece
 * the promoting side may choose. The tiles sit in a row that wraps onto centred lines when narrow.
 * Each PromotionOption loads its piece picture asynchronously for the current piece theme and side
 * to move, and reloads it when the model changes that path. It shows a localised name that first
 * shrinks, then is elided. A click released on the tile, or Return, Enter or Space, passes the
 * piece to AppModel::promote and closes the dialog layer. showPromotionDialog opens the dialog in
 * the context's DialogLayer and waits for it to close.
 */
#include "ui/screens/game/promotion_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "board/chess_piece_sprite.h"
#include "board/piece_svg_cache.h"
#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/platform/recorded_task.h"
#include "l10n/app_localizations.h"
#include "ui/kit/custom_dialog.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/ui_context.h"
#include "ui/shell/model_refresh.h"

namespace zorvathan {

namespace {

constexpr double kTileRadius = 12.0;
constexpr int kTileSize = 42;
constexpr int kPictureHeight = 26;
constexpr int kOptionGap = 4;
// The name under the picture: its font, the widest tile it may ask for, and the smallest font
// a long name shrinks to before it is elided.
constexpr double kNameFont = 12;
constexpr double kSmallestNameFont = 10;
constexpr int kNamePadding = 6;
constexpr int kWidestTile = 112;

// Piece types not listed fall back to the generic promotion label.
QString pieceName(const AppLocalizations& l10n, ChessPieceType type) {
  switch (type) {
    case ChessPieceType::queen: return l10n.pieceQueen();
    case ChessPieceType::rook: return l10n.pieceRook();
    case ChessPieceType::bishop: return l10n.pieceBishop();
    case ChessPieceType::knight: return l10n.pieceKnight();
    case ChessPieceType::amazon: return l10n.pieceZorvathan();
    case ChessPieceType::chancellor: return l10n.pieceChancellor();
    case ChessPieceType::archbishop: return l10n.pieceArchbishop();
    default: return l10n.piecePromotion();
  }
}

// The options side by side, centred, wrapping onto more lines when the panel is narrow.
class WrapRow : public QWidget {
 public:
  // The height-for-width policy makes the enclosing layout ask heightForWidth, so wrapping grows
  // the row's height.
  explicit WrapRow(QWidget* parent = nullptr) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }

  QSize sizeHint() const override {
    const int n = int(items().size());
    const QSize cell = cellSize();
    // This is the single-line width. For example, four 60 wide cells give 4 × 60 + 3 × 4 = 252.
    return {n * cell.width() + std::max(0, n - 1) * kOptionGap, cell.height()};
  }
  QSize minimumSizeHint() const override { return cellSize(); }
  bool hasHeightForWidth() const override { return true; }
  // Example: at width 130 with 60 wide cells, perLine is (130 + 4) / 64 = 2. Four items then start
  // lines at 0 and 2, giving 2 × height + 4.
  int heightForWidth(int width) const override {
    const int lines = int(lineStarts(width).size());
    return lines * cellSize().height() + std::max(0, lines - 1) * kOptionGap;
  }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }
  // Options are added by being parented to the row. Updating the geometry makes the layout ask for
  // the new size.
  void childEvent(QChildEvent* event) override {
    QWidget::childEvent(event);
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) {
      updateGeometry();
    }
  }

 private:
  QList<QWidget*> items() const {
    return findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  }
  // Every tile as wide as the widest name needs, so the rows line up.
  QSize cellSize() const {
    QSize cell(kTileSize, kTileSize);
    for (const QWidget* item : items()) cell = cell.expandedTo(item->sizeHint());
    return cell;
  }
  int perLine(int width) const {
    // Adding one gap to the width accounts for n cells needing only n − 1 gaps. The result is at
    // least 1 even when a cell is wider than the row.
    return std::max(1, (width + kOptionGap) / (cellSize().width() + kOptionGap));
  }
  QList<int> lineStarts(int width) const {
    QList<int> starts;
    const int n = int(items().size());
    for (int i = 0; i < n; i += perLine(width)) starts.append(i);
    // With no items there is still one line, so heightForWidth reports one cell's height.
    if (starts.isEmpty()) starts.append(0);
    return starts;
  }
  // Each line is centred on its own. In right-to-left the slots within a line are mirrored, while
  // lines still run top to bottom.
  void place() {
    const QList<QWidget*> all = items();
    const int n = int(all.size());
    const int count = perLine(width());
    const QSize cell = cellSize();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int line = 0; line * count < n; ++line) {
      const int first = line * count;
      const int inLine = std::min(count, n - first);
      const int lineWidth = inLine * cell.width() + (inLine - 1) * kOptionGap;
      const int left = (width() - lineWidth) / 2;
      for (int i = 0; i < inLine; ++i) {
        const int slot = rtl ? inLine - 1 - i : i;
        all[first + i]->setGeometry(left + slot * (cell.width() + kOptionGap),
                                    line * (cell.height() + kOptionGap), cell.width(),
                                    cell.height());
      }
    }
  }
};

}  // namespace

std::vector<ChessPieceType> promotionChoicesFor(const AppModel& model) {
  const GameController* controller = model.gameController();
  // Without a controller, the choices come from a default-constructed board for player1.
  if (!controller) return promotionChoices(ChessBoard(), Player::player1);
  // During a pending promotion the session's turn is still the promoting side.
  return promotionChoices(controller->board, model.gameSession().turn());
}

PromotionOption::PromotionOption(AppModel& model, ChessPieceType type, QWidget* parent)
    : QWidget(parent), _model(model), _type(type) {
  // The object name is taken from the piece's SVG asset name.
  setObjectName(QStringLiteral("promotion-option-%1")
                    .arg(QString::fromStdString(pieceTypeToSvgAssetName(type))));
  setCursor(Qt::PointingHandCursor);
  // Strong focus lets keyboard users reach each option and choose it with keyPressEvent.
  setFocusPolicy(Qt::StrongFocus);
  retranslate();
  auto* followModel = new ModelRefresh(this, [this] { reloadPicture(); });
  followModel->follow(&model, &AppModel::gameStateChanged);
  followModel->follow(&model, &AppModel::changed);
  reloadPicture();
}

void PromotionOption::retranslate() {
  _name = pieceName(UiContext::of(this)->localizations(), _type);
  setAccessibleName(_name);
  setToolTip(_name);
  // updateGeometry is needed because the tile's width hint depends on the name.
  updateGeometry();
  update();
}

// The font steps down by 0.5 from 12 while the name is wider than 112 − 12 = 100 px. It stops at
// 10 even if the name still does not fit, and shownName then elides it.
QFont PromotionOption::nameFont() const {
  // A long name takes a smaller font before it loses letters.
  const UiContext& ui = *UiContext::of(this);
  const double room = kWidestTile - 2 * kNamePadding;
  double size = kNameFont;
  QFont font = ui.font(size, QFont::DemiBold);
  while (size > kSmallestNameFont && QFontMetricsF(font).horizontalAdvance(_name) > room) {
    size = std::max(kSmallestNameFont, size - 0.5);
    font = ui.font(size, QFont::DemiBold);
  }
  return font;
}

QSize PromotionOption::sizeHint() const {
  const QFontMetricsF metrics(nameFont());
  const int nameWidth = int(std::ceil(metrics.horizontalAdvance(_name))) + 2 * kNamePadding;
  // Height is the 26 px picture, 8 px above and below it, the name's line height rounded up, and 2
  // more. A 15.2 px line height gives 26 + 16 + 16 + 2 = 60.
  const int height = kPictureHeight + 2 * 8 + int(std::ceil(metrics.height())) + 2;
  // Width follows the name plus padding, but stays within 42–112.
  return {std::clamp(nameWidth, kTileSize, kWidestTile), height};
}

QString PromotionOption::shownName() const {
  return QFontMetricsF(nameFont()).elidedText(_name, Qt::ElideRight, width() - 2 * kNamePadding);
}

QString PromotionOption::assetPath() const {
  // The picture depends on the piece theme, the piece type and the side whose turn it is.
  return ChessPieceSprite::assetPathFor(_model.preferences().pieceTheme(), _type,
                                        _model.gameSession().turn());
}

void PromotionOption::reloadPicture() {
  const QString path = assetPath();
  // An unchanged path skips the reload, so model changes that leave the picture alone cost
  // nothing.
  if (path == _loadedPath) return;
  _loadedPath = path;
  // The old picture is dropped before loading, so another side's or theme's picture is never shown
  // meanwhile.
  _picture.reset();
  update();
  runRecorded([&] { return loadPicture(path); });
}

QCoro::Task<> PromotionOption::loadPicture(QString path) {
  const std::weak_ptr<int> alive = _lifetime;
  try {
    QCoro::Task<SvgPicturePtr> loading =
        PieceSvgCache::loadSvg(path, ChessPieceSprite::pictureRatio());
    SvgPicturePtr loaded = co_await std::move(loading);
    // After the await the result is used only if _lifetime is still alive and the path is still
    // the one wanted. A slow load for an older path cannot replace a newer picture.
    if (alive.expired() || path != _loadedPath) co_return;
    _picture = std::move(loaded);
    update();
  } catch (const std::exception&) {
    // A missing picture leaves its place empty; the name below still tells the piece.
  }
}

void PromotionOption::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath tile;
  tile.addRoundedRect(QRectF(rect()), kTileRadius, kTileRadius);
  painter.fillPath(tile, QColor::fromRgba(0x0DFFFFFF));
  // A pressed tile gets the stronger fill, a hovered one the fainter.
  if (_pressed || underMouse()) {
    // The tap highlight, clipped to the tile.
    painter.fillPath(tile, QColor(255, 255, 255, _pressed ? 0x33 : 0x14));
  }
  const QColor text = primaryTextColor(appThemeOf(this));
  if (hasFocus()) {
    painter.setPen(QPen(text, 1.5));
    painter.drawPath(tile);
  }
  // The name area starts under the picture and keeps 6 px from the bottom.
  const QRectF label(kNamePadding, 8 + kPictureHeight, width() - 2 * kNamePadding,
                     height() - 8 - kPictureHeight - 6);
  painter.setPen(text);
  painter.setFont(nameFont());
  painter.drawText(label, Qt::AlignHCenter | Qt::AlignVCenter, shownName());
  // Without a loaded picture only the name is drawn.
  if (!_picture) return;
  _picture->draw(painter,
                 QRectF((width() - kPictureHeight) / 2.0, 8, kPictureHeight, kPictureHeight));
}

void PromotionOption::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // Accepting the left press makes the release come back to this widget.
  event->accept();
  _pressed = true;
  update();
}

void PromotionOption::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !_pressed) return QWidget::mouseReleaseEvent(event);
  _pressed = false;
  update();
  // Releasing outside the tile cancels the choice.
  if (rect().contains(event->position().toPoint())) choose();
}

bool PromotionOption::event(QEvent* event) {
  // Text is read again on a parent change as well as on UI context changes, since the tile may be
  // built before it joins its window.
  if (event->type() == UiContext::changeEventType() || event->type() == QEvent::ParentChange) {
    retranslate();
  }
  return QWidget::event(event);
}

void PromotionOption::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      event->key() == Qt::Key_Space) {
    event->accept();
    choose();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PromotionOption::choose() {
  // A guest whose earlier move is still unanswered keeps this choice in the model, which sends
  // it once that answer arrives; the dialog closes either way.
  _model.promote(_type);
  DialogLayer::close(this);
}

// Stretches on both axes centre the panel, with 40 px kept free at the sides.
PromotionDialog::PromotionDialog(AppModel& model, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("promotion-dialog"));
  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(40, 0, 40, 0);
  frame->addStretch(1);
  auto* centre = new QHBoxLayout;
  centre->addStretch(1);
  auto* panel = new DialogPanel(false);
  panel->setObjectName(QStringLiteral("promotion-dialog-panel"));
  centre->addWidget(panel);
  centre->addStretch(1);
  frame->addLayout(centre);
  frame->addStretch(1);

  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);
  _title = new TextBlock;
  _title->setObjectName(QStringLiteral("promotion-dialog-title"));
  _title->setAlignment(Qt::AlignCenter);
  column->addWidget(_title);
  column->addSpacing(24);
  auto* row = new WrapRow;
  row->setObjectName(QStringLiteral("promotion-dialog-options"));
  // One option per choice, each parented to the row, which places and sizes it.
  for (ChessPieceType type : promotionChoicesFor(model)) new PromotionOption(model, type, row);
  column->addWidget(row);
  refresh();
}

bool PromotionDialog::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType() || event->type() == QEvent::ParentChange) {
    refresh();
  }
  return QWidget::event(event);
}

void PromotionDialog::refresh() {
  const UiContext* ui = UiContext::of(this);
  _title->setText(ui->localizations().promotePawn());
  _title->setTextFont(ui->font(17, QFont::Bold));
  _title->setColor(primaryTextColor(ui->theme()));
}

QList<PromotionOption*> PromotionDialog::options() const {
  // Searches all descendants, so it finds the options inside the panel's row.
  QList<PromotionOption*> found = findChildren<PromotionOption*>();
  return found;
}

QCoro::Task<> showPromotionDialog(QWidget* context, AppModel& model) {
  // The dialog is handed to the context's DialogLayer. The coroutine finishes when the dialog
  // closes, and its result is not used.
  QCoro::Task<std::optional<QVariant>> dialog =
      DialogLayer::of(context)->open(std::make_unique<PromotionDialog>(model), false);
  co_await std::move(dialog);
}

}  // namespace zorvathan
