/*
 * Lays out and paints plain text that wraps at word boundaries in the widget's direction, with an
 * optional line limit and ellipsis, or else shrinks one line to fit. layoutLines is the single
 * source of lines: sizeHint, heightForWidth and paintEvent all call it. That is why every setter
 * that changes text, font, line limit or shrinking goes through changedLayout to refresh the
 * geometry and repaint.
 */
#include "ui/kit/text_block.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <cmath>

namespace zorvathan {

TextBlock::TextBlock(QString text, QWidget* parent) : QWidget(parent), _text(std::move(text)) {
  _font = font();
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Height-for-width lets a layout ask how tall the text is at the width it offers.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void TextBlock::setText(const QString& text) {
  if (text == _text) return;
  _text = text;
  changedLayout();
}

void TextBlock::setTextFont(const QFont& font) {
  if (font == _font) return;
  _font = font;
  changedLayout();
}

void TextBlock::setColor(const QColor& color) {
  if (color == _color) return;
  _color = color;
  update();
}

void TextBlock::setAlignment(Qt::Alignment alignment) {
  _alignment = alignment;
  update();
}

void TextBlock::setMaxLines(int lines) {
  // Negative limits become 0, which means no limit.
  _maxLines = std::max(0, lines);
  changedLayout();
}

void TextBlock::setShrinkToFit(bool shrink) {
  _shrinkToFit = shrink;
  changedLayout();
}

void TextBlock::changedLayout() {
  updateGeometry();
  update();
}

double TextBlock::naturalWidth() const {
  // Measured as the lines are laid out: for joined scripts such as Arabic the font metrics'
  // advance can be a pixel short of the laid-out line, and a label that size would wrap.
  double widest = 0.0;
  for (const Line& line : layoutLines(1e6)) widest = std::max(widest, line.width);
  return widest;
}

QList<TextBlock::Line> TextBlock::layoutLines(double width) const {
  QFontMetricsF metrics(_font);
  QList<Line> lines;
  if (_shrinkToFit) {
    // When shrinking, the whole text stays one line, newlines included, measured by the font's
    // advance; paintEvent scales it down when it is too wide.
    lines.append(Line{_text, metrics.horizontalAdvance(_text)});
    return lines;
  }
  const double available = std::max(1.0, width);
  for (const QString& paragraph : _text.split(QLatin1Char('\n'))) {
    QTextLayout layout(paragraph, _font);
    QTextOption option;
    // Words longer than the width are broken mid-word.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(available);
      lines.append(Line{paragraph.mid(line.textStart(), line.textLength()).trimmed(),
                        line.naturalTextWidth()});
    }
    layout.endLayout();
    if (paragraph.isEmpty()) lines.append(Line{QString(), 0.0});
  }
  if (_maxLines > 0 && lines.size() > _maxLines) {
    // The last shown line takes the rest of the text, cut with an ellipsis.
    QString rest;
    for (int i = _maxLines - 1; i < lines.size(); ++i) {
      if (!rest.isEmpty()) rest += QLatin1Char(' ');
      rest += lines[i].text;
    }
    lines = lines.mid(0, _maxLines);
    const QString elided = metrics.elidedText(rest, Qt::ElideRight, available);
    lines.last() = Line{elided, metrics.horizontalAdvance(elided)};
  } else if (_maxLines == 1 && !lines.isEmpty() && lines.first().width > available) {
    const QString elided = metrics.elidedText(lines.first().text, Qt::ElideRight, available);
    lines.first() = Line{elided, metrics.horizontalAdvance(elided)};
  }
  return lines;
}

QSize TextBlock::sizeHint() const {
  const int w = int(std::ceil(naturalWidth()));
  return QSize(w, heightForWidth(w));
}

QSize TextBlock::minimumSizeHint() const {
  const QFontMetricsF metrics(_font);
  // Single-line and shrinking blocks may get any width, since they elide or scale, while wrapping
  // blocks keep room for about three characters.
  if (_shrinkToFit || _maxLines == 1) return QSize(0, int(std::ceil(metrics.height())));
  return QSize(int(std::ceil(metrics.averageCharWidth() * 3)), int(std::ceil(metrics.height())));
}

int TextBlock::heightForWidth(int width) const {
  const QFontMetricsF metrics(_font);
  // Empty text still reserves one line's height.
  if (_text.isEmpty()) return int(std::ceil(metrics.height()));
  const QList<Line> lines = layoutLines(width);
  // Three lines of height 17.4 give ceil(52.2) = 53.
  return int(std::ceil(metrics.height() * lines.size()));
}

void TextBlock::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // The lines were broken in the widget's direction; drawn in the painter's own (left to right)
  // a right-to-left line that starts with a number or a Latin word had them at the wrong end.
  painter.setLayoutDirection(layoutDirection());
  painter.setPen(_color);
  const QFontMetricsF metrics(_font);
  const QList<Line> lines = layoutLines(width());
  double scale = 1.0;
  if (_shrinkToFit && !lines.isEmpty() && lines.first().width > width()) {
    // A 125-wide line in a 100-wide widget gives a scale of 0.8.
    scale = width() / std::max(1.0, lines.first().width);
  }
  painter.setFont(_font);
  const double lineHeight = metrics.height();
  const double total = lineHeight * lines.size() * scale;
  double y = 0.0;
  if (_alignment & Qt::AlignVCenter) y = (height() - total) / 2.0;
  if (_alignment & Qt::AlignBottom) y = height() - total;
  // visualAlignment turns a non-absolute left or right alignment into the opposite side in a
  // right-to-left widget.
  const Qt::Alignment horizontal =
      QStyle::visualAlignment(layoutDirection(), _alignment & Qt::AlignHorizontal_Mask);
  painter.scale(scale, scale);
  // Coordinates after the scale are in scaled units, so the width and y are divided back by it.
  const double areaWidth = width() / scale;
  y /= scale;
  for (const Line& line : lines) {
    double x = 0.0;
    if (horizontal & Qt::AlignHCenter) x = (areaWidth - line.width) / 2.0;
    if (horizontal & Qt::AlignRight) x = areaWidth - line.width;
    painter.drawText(QPointF(x, y + metrics.ascent()), line.text);
    y += lineHeight;
  }
}

}  // namespace zorvathan
