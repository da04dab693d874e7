/*
 * Provides the look pickers: ThemeWheel scrolls localized theme names on a drawn cylinder,
 * ThemePicker pairs one wheel with a BoardPreview and writes the chosen index to AppModel, and the
 * name functions translate theme names. When the wheel's row changes by drag, tap, mouse wheel or
 * arrow key, it calls ThemePicker's callback, which starts the matching AppModel setter.
 * AppModel::changed then brings the new state back through sync and BoardPreview::refresh. jumpTo
 * moves the wheel without reporting, so moves that come from the model are not written back.
 */
#include "ui/screens/settings/theme_pickers.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <cmath>

#include "board/piece_svg_cache.h"
#include "core/game/app_model.h"
#include "core/platform/recorded_task.h"
#include "core/settings/board_themes.h"
#include "core/settings/user_preferences.h"
#include "l10n/app_localizations.h"
#include "ui/kit/board_frame.h"
#include "ui/kit/style_helpers.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

QString localizedAppThemeName(const AppLocalizations& text, const QString& name) {
  if (name == u"Sky") return text.sky();
  if (name == u"Walnut") return text.walnut();
  if (name == u"Cream") return text.cream();
  if (name == u"Ocean") return text.ocean();
  if (name == u"Emerald") return text.emerald();
  if (name == u"Mint") return text.mint();
  if (name == u"Slate") return text.slate();
  if (name == u"Mist") return text.mist();
  if (name == u"Midnight") return text.midnight();
  if (name == u"Lavender") return text.lavender();
  if (name == u"Contrast") return text.contrast();
  if (name == u"Paper") return text.paper();
  // A name with no entry is returned unchanged; the board and piece versions below fall back the
  // same way.
  return name;
}

QString localizedBoardThemeName(const AppLocalizations& text, const QString& name) {
  if (name == u"Classic") return text.classic();
  if (name == u"Ocean") return text.ocean();
  if (name == u"Emerald") return text.emerald();
  if (name == u"Walnut") return text.walnut();
  if (name == u"Slate") return text.slate();
  if (name == u"Midnight") return text.midnight();
  if (name == u"Contrast") return text.contrast();
  if (name == u"Wood") return text.wood();
  if (name == u"Mahogany") return text.mahogany();
  if (name == u"Rosewood") return text.rosewood();
  return name;
}

QString localizedPieceThemeName(const AppLocalizations& text, const QString& name) {
  if (name == u"Classic") return text.classic();
  return name;
}

// ---------------------------------------------------------------------------------------------

ThemeWheel::ThemeWheel(QStringList labels, int initialRow, std::function<void(int)> onRowChanged,
                       QWidget* parent)
    : QWidget(parent),
      _labels(std::move(labels)),
      _onRowChanged(std::move(onRowChanged)),
      _snap(new QVariantAnimation(this)) {
  // WheelFocus lets the wheel take focus by tab, click or mouse wheel, so the arrow keys work once
  // it is touched.
  setFocusPolicy(Qt::WheelFocus);
  setCursor(Qt::OpenHandCursor);
  _snap->setDuration(180);
  _snap->setEasingCurve(QEasingCurve::OutCubic);
  // Each animation frame goes through setPosition with reporting on, so a snap that crosses rows
  // reports each of them.
  connect(_snap, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { setPosition(value.toDouble(), true); });
  // Starting with jumpTo sets _reported to the first row, so building the wheel reports nothing.
  jumpTo(initialRow);
}

void ThemeWheel::setLabels(const QStringList& labels) {
  if (labels == _labels) return;
  _labels = labels;
  // If the list shrank below the current row, the wheel jumps to the new last row without
  // reporting.
  if (row() >= _labels.size()) jumpTo(int(_labels.size()) - 1);
  update();
}

int ThemeWheel::row() const {
  if (_labels.isEmpty()) return 0;
  // The fractional position rounds to the nearest row: 2.4 is row 2, 2.6 is row 3.
  return std::clamp(int(std::lround(_position)), 0, int(_labels.size()) - 1);
}

void ThemeWheel::jumpTo(int target) {
  _snap->stop();
  _dragY.reset();
  _position = std::clamp(target, 0, std::max(0, int(_labels.size()) - 1));
  // Marking the row as already reported keeps setPosition's loop from calling back for this move.
  _reported = row();
  update();
}

void ThemeWheel::turnTo(int target) {
  _snap->stop();
  const int last = std::max(0, int(_labels.size()) - 1);
  // Unlike jumpTo, this reports, so an arrow key writes the new row at once.
  setPosition(std::clamp(target, 0, last), true);
}

void ThemeWheel::setPosition(double position, bool report) {
  const double last = std::max(0, int(_labels.size()) - 1);
  _position = std::clamp(position, 0.0, last);
  update();
  if (!report) return;
  // Every row passed under the band is reported, in order, as the wheel turns.
  while (_reported != row()) {
    _reported += row() > _reported ? 1 : -1;
    if (_onRowChanged) _onRowChanged(_reported);
  }
}

void ThemeWheel::settle() {
  _snap->stop();
  const double target = row();
  // A position already on a whole row only needs the report. Otherwise the snap animation carries
  // it to the nearest row.
  if (std::abs(target - _position) < 1e-6) {
    setPosition(target, true);
    return;
  }
  _snap->setStartValue(_position);
  _snap->setEndValue(target);
  _snap->start();
}

void ThemeWheel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const UiContext* context = UiContext::of(this);
  const AppTheme& theme = context->theme();
  const double h = height();
  const double w = width();
  const double centre = h / 2;

  // The band that marks the chosen row.
  const QRectF band(4, centre - kRowHeight / 2, std::max(0.0, w - 8), kRowHeight);
  painter.setPen(Qt::NoPen);
  painter.setBrush(selectionTone(theme));
  painter.drawRoundedRect(band, 8, 8);

  // Rows lie on a cylinder of diameter 1.07 x the view's height; the squeeze packs them closer
  // along its surface.
  const double radius = kDiameterRatio * h / 2;
  const QFont baseFont = context->font(16, QFont::Medium);
  const QColor colour = primaryTextColor(theme);
  for (int i = 0; i < _labels.size(); ++i) {
    // A row's distance from the current position, in rows, becomes an arc length along the
    // cylinder. Dividing by kSqueeze brings the rows closer together.
    const double along = (i - _position) * kRowHeight / kSqueeze;
    const double angle = along / radius;
    // Rows a quarter turn or more from the front face away from the viewer and are not drawn.
    if (std::abs(angle) >= M_PI / 2) continue;
    const double y = centre + radius * std::sin(angle);
    // Each row is squashed vertically by the cosine of its angle, so the centre row is full height
    // and rows near the edges thin out.
    const double scale = std::cos(angle);
    painter.save();
    painter.translate(w / 2, y);
    painter.scale(1.0, scale);
    painter.setFont(baseFont);
    // Only the row within half a row of the position is drawn in full colour; the rest are drawn
    // at 62% opacity.
    painter.setPen(std::abs(i - _position) < 0.5 ? colour : withAlpha(colour, 0.62));
    const QRectF box(-w / 2 + 10, -kRowHeight / 2, w - 20, kRowHeight);
    painter.drawText(box, Qt::AlignCenter,
                     QFontMetricsF(baseFont).elidedText(_labels[i], Qt::ElideRight, box.width()));
    painter.restore();
  }
}

void ThemeWheel::mousePressEvent(QMouseEvent* event) {
  // Grabbing the wheel stops any running snap, so the snap does not fight the drag.
  _snap->stop();
  _dragY = event->position().y();
  _dragStart = _position;
  setCursor(Qt::ClosedHandCursor);
  event->accept();
}

void ThemeWheel::mouseMoveEvent(QMouseEvent* event) {
  if (!_dragY) return;
  const double moved = *_dragY - event->position().y();
  // Dragging up (moved positive) advances to later rows. The scale inverts the paint mapping, so
  // near the centre each kRowHeight / kSqueeze pixels of drag moves one row.
  setPosition(_dragStart + moved * kSqueeze / kRowHeight, true);
}

void ThemeWheel::mouseReleaseEvent(QMouseEvent* event) {
  if (!_dragY) return;
  const double moved = *_dragY - event->position().y();
  _dragY.reset();
  setCursor(Qt::OpenHandCursor);
  // A tap above or below the band turns to the row that was tapped.
  if (std::abs(moved) < 4) {
    const double offset = event->position().y() - height() / 2.0;
    // A tap inside the band just settles on the current row.
    if (std::abs(offset) > kRowHeight / 2) {
      const double radius = kDiameterRatio * height() / 2;
      // asin undoes the paint step y = centre + radius * sin(angle), and the next line undoes
      // along = rows * kRowHeight / kSqueeze, giving how many rows away the tapped label lies. The
      // clamp to [-1, 1] keeps taps beyond the cylinder's edge valid.
      const double angle = std::asin(std::clamp(offset / radius, -1.0, 1.0));
      const int rows = int(std::lround(angle * radius * kSqueeze / kRowHeight));
      _snap->setStartValue(_position);
      // The snap's frames report each row passed, so a tap two rows down reports both rows.
      _snap->setEndValue(double(std::clamp(row() + rows, 0, int(_labels.size()) - 1)));
      _snap->start();
      return;
    }
  }
  settle();
}

void ThemeWheel::wheelEvent(QWheelEvent* event) {
  // One standard notch is 120 units. Smaller deltas, as from some touchpads, give zero steps and
  // are ignored.
  const int steps = event->angleDelta().y() / 120;
  if (steps == 0) return;
  _snap->stop();
  // Scrolling up (positive delta) moves to earlier rows.
  const int target = std::clamp(row() - steps, 0, std::max(0, int(_labels.size()) - 1));
  _snap->setStartValue(_position);
  _snap->setEndValue(double(target));
  _snap->start();
  event->accept();
}

void ThemeWheel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
    // Down goes to the next row and Up to the previous one; turnTo clamps at the ends.
    turnTo(row() + (event->key() == Qt::Key_Down ? 1 : -1));
    return;
  }
  QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

ThemePicker::ThemePicker(Kind kind, AppModel& appModel, QWidget* parent)
    : QWidget(parent), _kind(kind), _appModel(&appModel) {
  setObjectName(kind == Kind::ui      ? QStringLiteral("app-theme-picker")
                : kind == Kind::board ? QStringLiteral("board-theme-picker")
                                      : QStringLiteral("piece-theme-picker"));
  // Height 120 leaves 118 inside the 1-pixel margins, which is the preview's fixed height.
  setFixedHeight(120);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(1, 1, 1, 1);
  row->setSpacing(0);
  // The wheel's row index goes straight to the setter, so the order of labels() must match the
  // indexes that the model's setters and index functions use.
  _wheel = new ThemeWheel(labels(), modelIndex(), [this](int index) {
    if (!_appModel) return;
    switch (_kind) {
      case Kind::ui: runRecorded([&] { return _appModel->setTheme(index); }); break;
      case Kind::board: runRecorded([&] { return _appModel->setBoardTheme(index); }); break;
      case Kind::pieces: runRecorded([&] { return _appModel->setPieceTheme(index); }); break;
    }
  });
  _wheel->setObjectName(objectName() + QStringLiteral("-wheel"));
  row->addWidget(_wheel, 1);
  _preview = new BoardPreview(appModel);
  _preview->setFixedSize(80, 118);
  row->addWidget(_preview);
  // sync re-reads the labels and the row after any model change, including changes made elsewhere
  // such as a reset.
  connect(&appModel, &AppModel::changed, this, &ThemePicker::sync);
}

int ThemePicker::modelIndex() const {
  if (!_appModel) return 0;
  switch (_kind) {
    case Kind::ui: return _appModel->themeIndex();
    case Kind::board: return _appModel->boardThemeIndex();
    case Kind::pieces: return _appModel->pieceThemeIndex();
  }
  return 0;
}

QStringList ThemePicker::labels() const {
  const AppLocalizations& text = UiContext::of(this)->localizations();
  QStringList result;
  switch (_kind) {
    case Kind::ui:
      for (const AppTheme& theme : appThemes()) {
        result.append(localizedAppThemeName(text, theme.name));
      }
      break;
    case Kind::board:
      for (const BoardTheme& theme : boardThemes()) {
        result.append(localizedBoardThemeName(text, theme.name));
      }
      break;
    case Kind::pieces:
      for (const QString& name : sortedPieceThemes()) {
        result.append(localizedPieceThemeName(text, name));
      }
      break;
  }
  return result;
}

void ThemePicker::sync() {
  _wheel->setLabels(labels());
  // A wheel that shows another row than the stored setting (after a reset) is moved there once
  // the current frame is drawn.
  if (_wheel->row() == modelIndex()) return;
  _followModel.schedule(this, [this] {
    // The row is checked again when the callback runs, since the wheel or the model may have moved
    // meanwhile. jumpTo does not report, so this does not write the setting back.
    if (_wheel->row() != modelIndex()) _wheel->jumpTo(modelIndex());
  });
}

bool ThemePicker::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType() || event->type() == QEvent::ParentChange) {
    _wheel->setLabels(labels());
    update();
  }
  return QWidget::event(event);
}

void ThemePicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const AppTheme& theme = appThemeOf(this);
  const GamePalette& palette = GamePalette::of(theme);
  const double border = adaptivePanelBorderWidth(this);
  const double half = border / 2;
  painter.setPen(QPen(toQColor(palette.outline), border));
  painter.setBrush(toQColor(palette.panel));
  // The rect is inset by half the border so the stroke stays inside the widget, and the radius of
  // 12 is reduced to match.
  painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 12 - half, 12 - half);
}

// ---------------------------------------------------------------------------------------------

BoardPreview::BoardPreview(AppModel& appModel, QWidget* parent)
    : QWidget(parent), _appModel(&appModel) {
  setObjectName(QStringLiteral("board-preview"));
  // Squares keep their places in right-to-left languages too.
  setLayoutDirection(Qt::LeftToRight);
  connect(&appModel, &AppModel::changed, this, &BoardPreview::refresh);
  refresh();
}

BoardPreview::~BoardPreview() = default;

QString BoardPreview::pieceAsset(const QString& pieceTheme, int tile) {
  // refresh and paintEvent call this only for tiles 0 to 5.
  return QStringLiteral("assets/images/pieces/") + pieceThemeFolder(pieceTheme) + QLatin1Char('/') +
         QLatin1String(kPieces[tile]) + QStringLiteral(".svg");
}

void BoardPreview::refresh() {
  if (!_appModel) return;
  const BoardTheme& board = _appModel->boardTheme();
  const QString& pieces = _appModel->preferences().pieceTheme();
  // AppModel::changed fires for every setting, so nothing is reloaded when neither the board theme
  // nor the piece set changed.
  if (board.name == _boardTheme && pieces == _pieceTheme) return;
  if (board.name != _boardTheme) {
    _boardTheme = board.name;
    // Themes without an image path keep a null image, and paintEvent then shows only the square
    // colours.
    _boardImage =
        board.imagePath ? QImage(QStringLiteral(":/") + board.boardAssetPath()) : QImage();
  }
  if (pieces != _pieceTheme) {
    _pieceTheme = pieces;
    _pieces.clear();
    for (int tile = 0; tile < 6; ++tile) {
      QFile file(QStringLiteral(":/") + pieceAsset(pieces, tile));
      // A file that fails to open gives an empty document. Its renderer is not valid, and
      // paintEvent skips that piece.
      QByteArray svg = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
      _pieces.push_back(
          std::make_unique<QSvgRenderer>(PieceSvgCache::rewriteTranslucentColours(svg)));
    }
  }
  update();
}

void BoardPreview::paintEvent(QPaintEvent*) {
  if (!_appModel) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The panel's rounded corners on the right cut the squares too.
  QPainterPath clip;
  clip.addRoundedRect(QRectF(-12, 0, width() + 12, height()), 11, 11);
  painter.setClipPath(clip);
  const BoardTheme& board = _appModel->boardTheme();
  // Six tiles sit in two columns and three rows, and the square side meets both limits. At 80 by
  // 118 it is min(40, 39.3) = 39.3, centred with about 0.7 spare at left and right.
  const double side = std::min(width() / 2.0, height() / 3.0);
  const double left = (width() - 2 * side) / 2;
  const double top = (height() - 3 * side) / 2;
  for (int tile = 0; tile < 6; ++tile) {
    const int row = tile / 2;
    const int column = tile % 2;
    const QRectF box(left + column * side, top + row * side, side, side);
    // Tiles whose row and column add up to an even number use the light square colour, giving a
    // checker pattern.
    painter.fillRect(box, toQColor((row + column) % 2 == 0 ? board.lightSquare : board.darkSquare));
    if (!_boardImage.isNull()) {
      // The image part for each tile is chosen by index row * 8 + column, as if the tile sat on an
      // 8-wide board.
      painter.drawImage(box, _boardImage,
                        BoardTileImage::sourceRect(QSizeF(_boardImage.size()), row * 8 + column));
    }
    if (tile < int(_pieces.size()) && _pieces[tile]->isValid()) {
      // Pieces are drawn 5 inside each square's edges.
      _pieces[tile]->render(&painter, box.adjusted(5, 5, -5, -5));
    }
  }
}

}  // namespace zorvathan
