/*
 * Loads piece SVGs from the Qt resource system and turns them into drawable pictures. The first
 * request for an asset and pixel ratio starts a background read that also rewrites translucent
 * colours. The resulting future stays in a process-wide map, so later requests await the same
 * read. Each caller then gets its own SvgPicture, which keeps a bitmap of the last drawn size and
 * renders again only when that size changes.
 */
#include "board/piece_svg_cache.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "board/asset_caches.h"

namespace zorvathan {

SvgPicture::SvgPicture(const QByteArray& svg, double pixelRatio)
    : _renderer(std::make_unique<QSvgRenderer>(svg)), _pixelRatio(pixelRatio) {}

SvgPicture::~SvgPicture() = default;

bool SvgPicture::isValid() const {
  return _renderer->isValid();
}

void SvgPicture::draw(QPainter& canvas, const QRectF& target) {
  if (target.width() <= 0 || target.height() <= 0) return;
  // A 50×50 target at ratio 2 gives a 100×100 bitmap; ceil keeps fractional sizes from losing a
  // pixel.
  const QSize pixels(int(std::ceil(target.width() * _pixelRatio)),
                     int(std::ceil(target.height() * _pixelRatio)));
  // The bitmap is rebuilt only when the pixel size changes, so frames at one tile size reuse it.
  // drawImage scales it back to the target.
  if (_raster.size() != pixels) {
    _raster = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    _raster.fill(Qt::transparent);
    QPainter painter(&_raster);
    painter.setRenderHint(QPainter::Antialiasing);
    _renderer->render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
  }
  canvas.drawImage(target, _raster);
}

namespace {

struct Translucent {
  QString hex;     // #RRGGBB
  double opacity;  // 0..1
};

QString hexOf(int r, int g, int b) {
  // Two upper-case hex digits per channel: (255, 128, 0) gives "#FF8000".
  return QStringLiteral("#%1%2%3")
      .arg(r, 2, 16, QLatin1Char('0'))
      .arg(g, 2, 16, QLatin1Char('0'))
      .arg(b, 2, 16, QLatin1Char('0'))
      .toUpper();
}

int channel(const QString& text) {
  const QString t = text.trimmed();
  if (t.endsWith(QLatin1Char('%'))) {
    // Percentages scale to 0..255: "50%" gives 127.5, rounded to 128. Text that is not a number
    // reads as 0.
    return std::clamp(int(std::lround(t.chopped(1).toDouble() * 2.55)), 0, 255);
  }
  return std::clamp(int(std::lround(t.toDouble())), 0, 255);
}

double alphaOf(const QString& text) {
  const QString t = text.trimmed();
  // "50%" and "0.5" both give 0.5; values past either end are clamped.
  if (t.endsWith(QLatin1Char('%'))) return std::clamp(t.chopped(1).toDouble() / 100.0, 0.0, 1.0);
  return std::clamp(t.toDouble(), 0.0, 1.0);
}

// Matches rgba(...) or exactly eight hex digits. The lookahead rejects the start of a longer hex
// run, and six-digit opaque colours never match.
const QString kColour = QStringLiteral(
    R"((rgba\(\s*[\d.]+%?\s*,\s*[\d.]+%?\s*,\s*[\d.]+%?\s*,\s*[\d.]+%?\s*\)|#[0-9A-Fa-f]{8}(?![0-9A-Fa-f])))");

std::optional<Translucent> parseColour(const QString& text) {
  static const QRegularExpression rgba(QStringLiteral(
      R"(^rgba\(\s*([\d.]+%?)\s*,\s*([\d.]+%?)\s*,\s*([\d.]+%?)\s*,\s*([\d.]+%?)\s*\)$)"));
  if (const auto m = rgba.match(text); m.hasMatch()) {
    return Translucent{
        hexOf(channel(m.captured(1)), channel(m.captured(2)), channel(m.captured(3))),
        alphaOf(m.captured(4))};
  }
  if (text.size() == 9 && text.startsWith(QLatin1Char('#'))) {
    bool ok = false;
    const uint value = text.mid(1).toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    // The low byte is the alpha: "#FF000080" gives "#FF0000" with 128/255 ≈ 0.502.
    return Translucent{QStringLiteral("#") + text.mid(1, 6).toUpper(), ((value & 0xFF)) / 255.0};
  }
  return std::nullopt;
}

QString opacityNameFor(const QString& property) {
  // Gradient stops take stop-opacity; fill and stroke take fill-opacity and stroke-opacity.
  return property == QLatin1String("stop-color") ? QStringLiteral("stop-opacity")
                                                 : property + QStringLiteral("-opacity");
}

QString number(double value) {
  // Six significant digits, so 0.4 is written as "0.4".
  return QString::number(value, 'g', 6);
}

// One start tag: colour attributes and colour declarations inside its style attribute.
QString rewriteTag(QString tag) {
  static const QRegularExpression attribute(
      QStringLiteral(R"(\s(fill|stroke|stop-color)\s*=\s*(["'])\s*)") + kColour +
      QStringLiteral(R"(\s*\2)"));
  static const QRegularExpression declaration(QStringLiteral(R"((fill|stroke|stop-color)\s*:\s*)") +
                                              kColour);
  // Each pass searches the tag again from the start. The loop ends because the written value is a
  // six-digit hex that kColour no longer matches. A colour that failed to parse would be found
  // forever, hence the break.
  for (auto m = attribute.match(tag); m.hasMatch(); m = attribute.match(tag)) {
    const QString property = m.captured(1);
    const auto colour = parseColour(m.captured(3));
    if (!colour) break;
    const QString opacityName = opacityNameFor(property);
    double opacity = colour->opacity;
    // An opacity the element already gives multiplies with the colour's own.
    const QRegularExpression existing(QStringLiteral(R"(\s)") +
                                      QRegularExpression::escape(opacityName) +
                                      QStringLiteral(R"(\s*=\s*(["'])([^"']*)\1)"));
    QString replaced = QStringLiteral(" %1=\"%2\"").arg(property, colour->hex);
    tag.replace(m.capturedStart(), m.capturedLength(), replaced);
    // The search for an existing opacity runs over the rewritten tag: fill="rgba(0,0,0,0.5)" with
    // fill-opacity="0.8" becomes fill="#000000" fill-opacity="0.4".
    if (const auto e = existing.match(tag); e.hasMatch()) {
      opacity *= e.captured(2).toDouble();
      tag.replace(e.capturedStart(), e.capturedLength(),
                  QStringLiteral(" %1=\"%2\"").arg(opacityName, number(opacity)));
    } else {
      // Without an existing one, the opacity attribute goes right after the rewritten colour
      // attribute.
      tag.insert(m.capturedStart() + replaced.size(),
                 QStringLiteral(" %1=\"%2\"").arg(opacityName, number(opacity)));
    }
  }
  for (auto m = declaration.match(tag); m.hasMatch(); m = declaration.match(tag)) {
    const auto colour = parseColour(m.captured(2));
    if (!colour) break;
    // A declaration such as fill:rgba(0,0,0,0.5) becomes fill:#000000;fill-opacity:0.5.
    tag.replace(m.capturedStart(), m.capturedLength(),
                QStringLiteral("%1:%2;%3:%4")
                    .arg(m.captured(1), colour->hex, opacityNameFor(m.captured(1)),
                         number(colour->opacity)));
  }
  return tag;
}

QByteArray readAndRewrite(const QString& fullPath) {
  QFile file(fullPath);
  // An unreadable file yields empty data, which loadSvg turns into AssetLoadError.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return PieceSvgCache::rewriteTranslucentColours(file.readAll());
}

}  // namespace

QByteArray PieceSvgCache::rewriteTranslucentColours(const QByteArray& svg) {
  // Only start tags are rewritten; comments, declarations, processing instructions and end tags
  // are skipped.
  static const QRegularExpression tag(QStringLiteral("<[^!?/][^>]*>"));
  const QString text = QString::fromUtf8(svg);
  QString out;
  out.reserve(text.size());
  qsizetype at = 0;
  for (auto it = tag.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    // Text between tags is copied unchanged.
    out += QStringView(text).mid(at, m.capturedStart() - at);
    out += rewriteTag(m.captured(0));
    at = m.capturedEnd();
  }
  out += QStringView(text).mid(at);
  return out.toUtf8();
}

QString PieceSvgCache::cacheKey(const QString& assetPath, double pixelRatio) {
  char buffer[64];
  // to_chars without a format writes the shortest text that reads back as the same double.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, pixelRatio);
  QString ratio = QString::fromLatin1(buffer, int(result.ptr - buffer));
  // Whole ratios get ".0", so 2 becomes "2.0"; exponent forms and non-finite ratios are left as
  // they are.
  if (!ratio.contains(QLatin1Char('.')) && !ratio.contains(QLatin1Char('e')) &&
      std::isfinite(pixelRatio)) {
    ratio += QStringLiteral(".0");
  }
  return assetPath + QLatin1Char('@') + ratio;
}

std::map<QString, QFuture<QByteArray>>& PieceSvgCache::warmLoads() {
  // Entries are never removed, so a read that came back empty stays in the map and every later
  // request for that key fails again.
  static std::map<QString, QFuture<QByteArray>> loads;
  return loads;
}

bool PieceSvgCache::isWarm(const QString& assetPath, double pixelRatio) {
  return warmLoads().count(cacheKey(assetPath, pixelRatio)) > 0;
}

QCoro::Task<SvgPicturePtr> PieceSvgCache::loadSvg(QString assetPath, double pixelRatio) {
  const QString key = cacheKey(assetPath, pixelRatio);
  auto& loads = warmLoads();
  auto found = loads.find(key);
  if (found == loads.end()) {
    const QString fullPath = QStringLiteral(":/") + assetPath;
    // ":/" addresses the Qt resource system; the read and rewrite run on QtConcurrent's thread
    // pool.
    found = loads.emplace(key, QtConcurrent::run([fullPath] { return readAndRewrite(fullPath); }))
                .first;
  }
  QFuture<QByteArray> pending = found->second;
  const QByteArray svg = co_await pending;
  if (svg.isEmpty()) throw AssetLoadError(assetPath);
  // The text is read already; only the picture object is built, one per caller.
  auto picture = std::make_shared<SvgPicture>(svg, pixelRatio);
  if (!picture->isValid()) throw AssetLoadError(assetPath);
  co_return picture;
}

}  // namespace zorvathan
