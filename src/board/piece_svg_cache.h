#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QImage>
#include <QRectF>
#include <QString>
#include <map>
#include <memory>

class QPainter;
class QSvgRenderer;

namespace zorvathan {

// One piece picture: an SVG drawn at any size. It is rasterised once per drawn size at its
// pixel ratio, so an idle board repaints from a bitmap.
class SvgPicture {
 public:
  SvgPicture(const QByteArray& svg, double pixelRatio);
  ~SvgPicture();
  SvgPicture(const SvgPicture&) = delete;
  SvgPicture& operator=(const SvgPicture&) = delete;

  bool isValid() const;
  double pixelRatio() const { return _pixelRatio; }
  void draw(QPainter& canvas, const QRectF& target);

 private:
  std::unique_ptr<QSvgRenderer> _renderer;
  double _pixelRatio;
  QImage _raster;
};

using SvgPicturePtr = std::shared_ptr<SvgPicture>;

// The process-wide cache through which piece sprites load their pictures: each asset is read
// once per pixel ratio, concurrent requests share that read, and every caller gets a picture
// object of its own.
class PieceSvgCache {
 public:
  // assetPath is the full asset name ("assets/images/pieces/..."). Throws AssetLoadError
  // when the asset is missing or not a picture; a failed key keeps failing.
  static QCoro::Task<SvgPicturePtr> loadSvg(QString assetPath, double pixelRatio);

  // "assets/images/pieces/classic/king_white.svg@2.0": the ratio as shortest decimal text.
  static QString cacheKey(const QString& assetPath, double pixelRatio);
  static bool isWarm(const QString& assetPath, double pixelRatio);

  // QSvgRenderer draws nothing for rgba(...) and #RRGGBBAA colours: they become a hex colour
  // and an opacity attribute (multiplied into one the element already has).
  static QByteArray rewriteTranslucentColours(const QByteArray& svg);

 private:
  static std::map<QString, QFuture<QByteArray>>& warmLoads();
};

}  // namespace zorvathan
