#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

class QLocalSocket;

namespace zorvathan {

// One running game per user data folder: two games on one folder overwrite each other's
// settings and autosave. The first start holds "<folder>/instance.lock" and listens on a local
// socket named after the folder; a later start finds the lock held, asks the running game to
// bring its window forward and ends without writing anything. A lock left by a process that
// ended (a crash, a kill) is taken over.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Start {
    // This process runs the game (it holds the lock, or the folder cannot take one).
    first,
    // Another game runs on the folder and brought its window forward.
    otherRaised,
    // Another game holds the lock but did not answer in time.
    otherSilent,
  };

  static constexpr std::chrono::milliseconds answerTimeout{3000};

  explicit SingleInstance(QString dataFolder, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Takes the lock, or asks the game that holds it to come forward (waiting for its answer in
  // a local event loop). Call once, before anything in the folder is read or written.
  Start start();
  // Why the folder could not be locked although no other game holds it; the game then runs
  // without the guard.
  const std::optional<QString>& lockProblem() const { return _lockProblem; }

  // The local socket's name for a data folder (the same for every spelling of its path).
  static QString serverName(const QString& dataFolder);

 signals:
  // Another start asked for the window. The answer goes back once the receivers returned.
  void raiseRequested();

 private:
  Start askRunningInstance();
  void listen();
  void answer(QLocalSocket* socket);

  QString _dataFolder;
  QLockFile _lock;
  QLocalServer _server;
  std::optional<QString> _lockProblem;
};

}  // namespace zorvathan
