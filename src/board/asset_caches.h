#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QImage>
#include <QString>
#include <map>
#include <stdexcept>

namespace zorvathan {

// An asset of the application's own that is missing or cannot be decoded.
class AssetLoadError : public std::runtime_error {
 public:
  explicit AssetLoadError(const QString& asset)
      : std::runtime_error(("Cannot load asset " + asset).toStdString()) {}
};

// Where the compiled-in assets live; every cache reads below it.
QString assetRoot();

// Decoded images under "assets/images/", read off the UI thread and kept for the process. Every
// request for one path shares the first read.
class ImageCache {
 public:
  static ImageCache& instance();

  // Throws AssetLoadError when the image is missing or cannot be decoded.
  QCoro::Task<QImage> load(QString path);
  bool contains(const QString& path) const { return _loads.count(path) > 0; }
  void clear() { _loads.clear(); }

 private:
  std::map<QString, QFuture<QImage>> _loads;
};

// Raw asset files under "assets/", read off the UI thread and kept for the process.
class TextAssetCache {
 public:
  static TextAssetCache& instance();

  // Throws AssetLoadError when the file is missing.
  QCoro::Task<QByteArray> readFile(QString path);
  bool contains(const QString& path) const { return _reads.count(path) > 0; }
  void clear() { _reads.clear(); }

 private:
  std::map<QString, QFuture<QByteArray>> _reads;
};

}  // namespace zorvathan
