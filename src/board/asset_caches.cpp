/*
 * Two process-wide caches read bundled assets on the thread pool through QtConcurrent and keep the
 * QFuture for each path. Repeated and overlapping requests for a path therefore share one read.
 * Every request awaits the stored future and checks the result afterwards, throwing AssetLoadError
 * for a null image or null byte array. A failed future stays in its map, so the same path keeps
 * failing without a new read until clear is called.
 */
#include "board/asset_caches.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

namespace zorvathan {

QString assetRoot() {
  return QStringLiteral(":/assets/");
}

namespace {

// A missing file gives a null array; empty asset files do not exist among ours.
QByteArray readAsset(const QString& fullPath) {
  QFile file(fullPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace

ImageCache& ImageCache::instance() {
  static ImageCache cache;
  return cache;
}

QCoro::Task<QImage> ImageCache::load(QString path) {
  auto found = _loads.find(path);
  if (found == _loads.end()) {
    const QString fullPath = assetRoot() + QStringLiteral("images/") + path;
    // The future is stored before anything awaits it, so a second request made while the read runs
    // finds it and shares it.
    found = _loads.emplace(path, QtConcurrent::run([fullPath] { return QImage(fullPath); })).first;
  }
  QFuture<QImage> pending = found->second;
  const QImage image = co_await pending;
  // QImage gives a null image both for a missing file and for one it cannot decode.
  if (image.isNull()) throw AssetLoadError(QStringLiteral("images/") + path);
  co_return image;
}

TextAssetCache& TextAssetCache::instance() {
  static TextAssetCache cache;
  return cache;
}

QCoro::Task<QByteArray> TextAssetCache::readFile(QString path) {
  auto found = _reads.find(path);
  if (found == _reads.end()) {
    const QString fullPath = assetRoot() + path;
    found =
        _reads.emplace(path, QtConcurrent::run([fullPath] { return readAsset(fullPath); })).first;
  }
  QFuture<QByteArray> pending = found->second;
  const QByteArray bytes = co_await pending;
  if (bytes.isNull()) throw AssetLoadError(path);
  co_return bytes;
}

}  // namespace zorvathan
