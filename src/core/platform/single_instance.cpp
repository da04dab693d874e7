/*
 * Guards a data folder with a lock file and a local socket. The constructor only prepares the lock
 * and the server. start then picks one of three paths. Taking the lock starts listening. A lock
 * held by a live process leads to askRunningInstance. Any other lock failure lets the game run,
 * with the reason kept in _lockProblem. The running game answers a connection whose first line is
 * the raise request with the raised answer; the later start waits up to answerTimeout for that
 * line.
 */
#include "core/platform/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>

namespace zorvathan {

namespace {

const QByteArray raiseRequest = QByteArrayLiteral("raise\n");
const QByteArray raisedAnswer = QByteArrayLiteral("raised\n");

// Absolute and cleaned, so different spellings of one folder give the same lock path and socket
// name.
QString folderPath(const QString& dataFolder) {
  return QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath());
}

}  // namespace

SingleInstance::SingleInstance(QString dataFolder, QObject* parent)
    : QObject(parent),
      _dataFolder(folderPath(dataFolder)),
      _lock(_dataFolder + QStringLiteral("/instance.lock")) {
  // Only a lock whose process is gone is stale; a game may run for days.
  _lock.setStaleLockTime(0);
  // Only the same user may connect to the socket.
  _server.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&_server, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = _server.nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { answer(socket); });
    }
  });
}

SingleInstance::~SingleInstance() {
  _server.close();
}

QString SingleInstance::serverName(const QString& dataFolder) {
  const QByteArray hash =
      QCryptographicHash::hash(folderPath(dataFolder).toUtf8(), QCryptographicHash::Sha256);
  // The first 12 bytes of the SHA-256, as 24 hex digits, give a fixed-length name however long the
  // folder path is.
  return QStringLiteral("zorvathan-") + QString::fromLatin1(hash.toHex().left(24));
}

SingleInstance::Start SingleInstance::start() {
  // The first start on a new folder makes it; a later one finds it there.
  if (!QFileInfo::exists(_dataFolder) && !QDir().mkpath(_dataFolder)) {
    _lockProblem = QStringLiteral("cannot create the data folder");
    return Start::first;
  }
  // Zero wait: the start never waits on a held lock and asks its holder instead.
  if (_lock.tryLock(0)) {
    listen();
    return Start::first;
  }
  // LockFailedError means a live process holds the lock.
  if (_lock.error() == QLockFile::LockFailedError) return askRunningInstance();
  _lockProblem = _lock.error() == QLockFile::PermissionError
                     ? QStringLiteral("no permission to write the instance lock")
                     : QStringLiteral("the instance lock cannot be taken");
  return Start::first;
}

void SingleInstance::listen() {
  const QString name = serverName(_dataFolder);
  // A socket left by a game that ended: the lock is ours, so nobody else listens on it.
  QLocalServer::removeServer(name);
  if (!_server.listen(name)) {
    _lockProblem = QStringLiteral("cannot listen for other starts: ") + _server.errorString();
  }
}

void SingleInstance::answer(QLocalSocket* socket) {
  // Without a full line, the request may still be arriving; readyRead calls back when more comes.
  if (!socket->canReadLine()) {
    // Anything longer than the request is not one of ours.
    if (socket->bytesAvailable() > raiseRequest.size()) socket->abort();
    return;
  }
  if (socket->readLine() != raiseRequest) {
    socket->abort();
    return;
  }
  emit raiseRequested();
  socket->write(raisedAnswer);
  socket->flush();
  // The disconnect that follows deletes the socket through the connection made when it was
  // accepted.
  socket->disconnectFromServer();
}

SingleInstance::Start SingleInstance::askRunningInstance() {
  QLocalSocket socket;
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  QByteArray received;
  // Each way the exchange can end quits the loop: a full line, the peer closing, an error or the
  // deadline.
  connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  connect(&socket, &QLocalSocket::connected, &loop, [&] { socket.write(raiseRequest); });
  connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
    received += socket.readAll();
    if (received.contains('\n')) loop.quit();
  });
  connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
  connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
  deadline.start(answerTimeout);
  socket.connectToServer(serverName(_dataFolder));
  // A connect that fails at once leaves the socket unconnected, and its error signal has already
  // gone by, so waiting would only run into the deadline.
  if (socket.state() != QLocalSocket::UnconnectedState) loop.exec();
  // Also reads what came with the disconnect; anything other than exactly the raised answer,
  // including nothing, counts as silent.
  received += socket.readAll();
  return received == raisedAnswer ? Start::otherRaised : Start::otherSilent;
}

}  // namespace zorvathan
