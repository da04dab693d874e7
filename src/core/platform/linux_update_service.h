#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace zorvathan {

// Compares the version published on the product site with the running one. Every failure ends
// as "no newer version": the update banner simply stays hidden.
class LinuxUpdateService : public QObject {
  Q_OBJECT
 public:
  // For the whole answer, not only until it starts.
  static constexpr std::chrono::milliseconds defaultTimeout{6000};
  static constexpr qint64 maxManifestBytes = 64 * 1024;

  // Without a client the service makes its own; without a version source it reads the
  // compiled-in application version.
  explicit LinuxUpdateService(QString siteOrigin = QString(),
                              QNetworkAccessManager* client = nullptr,
                              std::function<QString()> runningVersion = {},
                              QObject* parent = nullptr);
  ~LinuxUpdateService() override;

  // The published version when it is newer than the running one, else none.
  QCoro::Task<std::optional<QString>> checkForNewerVersion();
  QString downloadUrl() const;
  QString manifestUrl() const;
  void close();

  void setTimeout(std::chrono::milliseconds timeout) { _timeout = timeout; }

  // Only the first three numeric parts count; anything after "+" is ignored. An unreadable
  // version is never newer, nor is anything newer than one.
  static bool isNewerVersion(const QString& published, const QString& running);
  // The version a manifest may announce: three or four dotted numbers, optionally followed by
  // "+<build number>", at most maxVersionLength characters. Gives the dotted numbers only, the
  // one part of the server's text the banner shows; none for anything else.
  static std::optional<QString> wellFormedVersion(const QString& text);
  static constexpr int maxVersionLength = 32;

 private:
  QCoro::Task<std::optional<QString>> fetchPublishedVersion();

  QString _siteOrigin;
  QPointer<QNetworkAccessManager> _client;
  bool _ownsClient = false;
  std::function<QString()> _runningVersion;
  std::chrono::milliseconds _timeout = defaultTimeout;
};

}  // namespace zorvathan
