/*
 * Carries every engine command from the UI thread to a single helper thread and brings the answer
 * back. _sendRequest() hands a command and payload to the process-wide EngineChannel, which queues
 * it under a mutex. The helper loop runs serve() for one request at a time and posts the reply to
 * a receiver object on the UI thread, where the pending promise for that id completes. Failures
 * travel as flagged replies and are rethrown as ZorvathanEngineError. The start is cached in a
 * shared future that every ensureInitialized() call awaits until shutdown() clears it.
 */
#include "core/engine_binding/zorvathan_engine.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <array>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <qcoro/qcorofuture.h>

#include "core/engine_binding/zorvathan_engine_error.h"
#include "core/engine_binding/zorvathan_ffi_bindings_generated.h"
#include "core/platform/recorded_task.h"

namespace zorvathan {

namespace {

struct _EngineRequest {
  int id;
  _EngineCommand command;
  QVariant payload;
};

}  // namespace

struct _EngineReply {
  int id;
  bool failed;
  QVariant result;     // for a response
  QString error;       // for an error
  QString stackTrace;  // for an error
};

namespace {

// The match must be exact: a value of another type throws, even one that could be converted, such
// as a double under "ms".
QVariant requireKey(const QVariantMap& map, const char* key, QMetaType::Type type) {
  auto it = map.find(QLatin1String(key));
  if (it == map.end()) throw ZorvathanEngineError(QStringLiteral("Missing key \"%1\".").arg(key));
  if (it->typeId() != type)
    throw ZorvathanEngineError(QStringLiteral("Key \"%1\" has the wrong type.").arg(key));
  return *it;
}

QVariantMap requireMap(const QVariant& payload) {
  if (payload.typeId() != QMetaType::QVariantMap)
    throw ZorvathanEngineError(QStringLiteral("The payload is not a map."));
  return payload.toMap();
}

// Runs on the helper thread: one native call sequence per request.
QVariant serve(const _EngineRequest& request) {
  // Every case maps the native C status to a bool (1 means true) or reads the move text. A refused
  // search returns an invalid QVariant, which the callers turn into none.
  constexpr int kMoveBufferSize = 10;
  switch (request.command) {
    case _EngineCommand::init: return ffi::zorInit() == 1;
    case _EngineCommand::shutdown: return ffi::zorShutdown() == 1;
    case _EngineCommand::setDifficultyLevel:
      if (request.payload.typeId() != QMetaType::Int)
        throw ZorvathanEngineError(QStringLiteral("The level is not an integer."));
      return ffi::zorSetDifficultyLevel(request.payload.toInt()) == 1;
    case _EngineCommand::setFen: {
      const QVariantMap map = requireMap(request.payload);
      const QByteArray fen = requireKey(map, "fen", QMetaType::QString).toString().toUtf8();
      const int profile = requireKey(map, "rulesProfile", QMetaType::Int).toInt();
      return ffi::zorSetPositionFenWithRules(fen.constData(), profile) == 1;
    }
    case _EngineCommand::bestMoveTime: {
      const QVariantMap map = requireMap(request.payload);
      const int threads = requireKey(map, "threads", QMetaType::Int).toInt();
      const int ms = requireKey(map, "ms", QMetaType::Int).toInt();
      // The thread count is set before each search, so a request that asks for different threads
      // changes the engine for later searches too.
      ffi::zorSetThreads(threads);
      std::vector<char> buffer(kMoveBufferSize, '\0');
      if (ffi::zorBestMoveTime(ms, buffer.data(), kMoveBufferSize) != 1) return {};
      // Forces termination even when the native call filled all ten bytes, so at most nine bytes
      // of move text are read.
      buffer.back() = '\0';
      return QString::fromUtf8(buffer.data());
    }
    case _EngineCommand::analyzeFen: {
      const QVariantMap map = requireMap(request.payload);
      const QByteArray fen = requireKey(map, "fen", QMetaType::QString).toString().toUtf8();
      const int profile = requireKey(map, "rulesProfile", QMetaType::Int).toInt();
      const int ms = requireKey(map, "ms", QMetaType::Int).toInt();
      // Analysis always runs on one thread and sets its own position first, whatever earlier
      // requests chose.
      ffi::zorSetThreads(1);
      if (ffi::zorSetPositionFenWithRules(fen.constData(), profile) != 1) return {};
      std::vector<char> buffer(kMoveBufferSize, '\0');
      std::array<std::int32_t, 3> numbers{};  // cp, mate, depth
      if (ffi::zorAnalyzeTime(ms, 0, buffer.data(), kMoveBufferSize, &numbers[0], &numbers[1],
                              &numbers[2]) != 1)
        return {};
      buffer.back() = '\0';
      return QVariantList{QString::fromUtf8(buffer.data()), numbers[0], numbers[1], numbers[2]};
    }
  }
  // Reached only for a command value outside the enum.
  throw ZorvathanEngineError(QStringLiteral("Unknown engine command."));
}

// The UI-thread side: pending requests by id, and the helper thread with its queue.
class EngineChannel {
 public:
  EngineChannel() {
    // The receiver belongs to the thread that first calls channel(), so queued replies run on that
    // thread.
    _receiver = new QObject;  // owned below; lives on the thread that made the channel
    _receiverOwner.reset(_receiver);
    // Started last, once the mutex and queue exist, because helperLoop() uses them at once.
    _thread = std::thread([this] { helperLoop(); });
  }
  ~EngineChannel() {
    {
      std::lock_guard lock(_mutex);
      // Quitting does not drop queued work: the loop serves every request still queued and returns
      // only once the queue is empty. The join then waits for that.
      _quit = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
  }

  QFuture<_EngineReply> send(_EngineCommand command, QVariant payload) {
    // The counter and the pending map are touched only on the UI thread, in send() and receive(),
    // so they need no lock.
    const int id = _nextRequestId++;
    auto promise = std::make_shared<QPromise<_EngineReply>>();
    promise->start();
    QFuture<_EngineReply> future = promise->future();
    // The promise is stored before queueing. The reply can only be handled later by the UI
    // thread's event loop, so the entry always exists by then.
    _engineRequests.insert(id, promise);
    {
      std::lock_guard lock(_mutex);
      _queue.push_back(_EngineRequest{id, command, std::move(payload)});
    }
    _wake.notify_one();
    return future;
  }

 private:
  void helperLoop() {
    for (;;) {
      _EngineRequest request;
      {
        std::unique_lock lock(_mutex);
        _wake.wait(lock, [this] { return _quit || !_queue.empty(); });
        if (_queue.empty()) return;
        // The request is taken out under the lock and served outside it, so send() is never
        // blocked by a slow native call.
        request = std::move(_queue.front());
        _queue.pop_front();
      }
      // Every request gets a reply, whether it succeeded or threw, so no awaiting task is left
      // hanging.
      _EngineReply reply{request.id, false, {}, {}, {}};
      try {
        reply.result = serve(request);
      } catch (const ZorvathanEngineError& e) {
        reply.failed = true;
        reply.error = e.message();
        reply.stackTrace = QStringLiteral("engine helper thread, command %1")
                               .arg(static_cast<int>(request.command));
      } catch (const std::exception& e) {
        reply.failed = true;
        reply.error = QString::fromUtf8(e.what());
        reply.stackTrace = QStringLiteral("engine helper thread, command %1")
                               .arg(static_cast<int>(request.command));
      }
      // Queued to the receiver's thread. Capturing this relies on the channel living for the whole
      // process.
      QMetaObject::invokeMethod(
          _receiver, [this, reply] { receive(reply); }, Qt::QueuedConnection);
    }
  }

  void receive(const _EngineReply& reply) {
    // take() removes the entry, so a second reply for the same id finds nothing.
    auto promise = _engineRequests.take(reply.id);
    if (!promise) return;  // nobody waits for it
    // Failures travel as values; the awaiting coroutine turns them into an exception.
    promise->addResult(reply);
    promise->finish();
  }

  QObject* _receiver;
  std::unique_ptr<QObject> _receiverOwner;
  QHash<int, std::shared_ptr<QPromise<_EngineReply>>> _engineRequests;
  int _nextRequestId = 0;
  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<_EngineRequest> _queue;
  bool _quit = false;
  std::thread _thread;
};

EngineChannel& channel() {
  // Made on first use and kept for the life of the process.
  static EngineChannel instance;
  return instance;
}

struct InitializationOutcome {
  bool started = false;
  bool failed = false;
  QString error;
  QString stackTrace;
};

// The cached start shared by every ensureInitialized() call, and whether it answered true. Both
// are used on the UI thread only.
std::optional<QFuture<InitializationOutcome>> _initialization;
bool _initialized = false;

QCoro::Task<> completeStart(std::shared_ptr<QPromise<InitializationOutcome>> promise) {
  InitializationOutcome outcome;
  try {
    const QVariant answer = co_await ZorvathanEngine::_sendRequest(_EngineCommand::init);
    outcome.started = answer.toBool();
  } catch (const ZorvathanEngineError& e) {
    outcome.failed = true;
    outcome.error = e.message();
    outcome.stackTrace = e.stackTrace();
  }
  // A refused or failed start leaves _initialized false.
  _initialized = outcome.started;
  promise->addResult(outcome);
  promise->finish();
}

}  // namespace

QCoro::Task<QVariant> ZorvathanEngine::_sendRequest(_EngineCommand command, QVariant payload) {
  QFuture<_EngineReply> pending = channel().send(command, std::move(payload));
  const _EngineReply reply = co_await pending;
  // Rebuilds the helper thread's failure as an exception on the UI thread.
  if (reply.failed) throw ZorvathanEngineError(reply.error, reply.stackTrace);
  co_return reply.result;
}

QCoro::Task<bool> ZorvathanEngine::ensureInitialized() {
  // Only the first call after process start or after shutdown() launches completeStart(). A
  // refused or failed outcome stays cached too, so later calls get the same false or the same
  // exception until shutdown() clears it.
  if (!_initialization) {
    auto promise = std::make_shared<QPromise<InitializationOutcome>>();
    promise->start();
    _initialization = promise->future();
    runRecorded([promise] { return completeStart(promise); });
  }
  QFuture<InitializationOutcome> start = *_initialization;
  const InitializationOutcome outcome = co_await start;
  if (outcome.failed) throw ZorvathanEngineError(outcome.error, outcome.stackTrace);
  co_return outcome.started;
}

bool ZorvathanEngine::initialized() {
  return _initialized;
}

namespace {
// Payloads are built outside the coroutines (GCC 12 mishandles initializer lists there).
QVariant fenPayload(const QString& fen, ZorvathanRulesProfile profile) {
  return QVariantMap{{QStringLiteral("fen"), fen},
                     {QStringLiteral("rulesProfile"), static_cast<int>(profile)}};
}
QVariant searchPayload(int ms, int threads) {
  return QVariantMap{{QStringLiteral("ms"), ms}, {QStringLiteral("threads"), threads}};
}
QVariant analysisPayload(const QString& fen, int ms, ZorvathanRulesProfile profile) {
  return QVariantMap{{QStringLiteral("fen"), fen},
                     {QStringLiteral("rulesProfile"), static_cast<int>(profile)},
                     {QStringLiteral("ms"), ms}};
}
}  // namespace

QCoro::Task<bool> ZorvathanEngine::setPositionFen(QString fen, ZorvathanRulesProfile profile) {
  auto reply = _sendRequest(_EngineCommand::setFen, fenPayload(fen, profile));
  const QVariant answer = co_await std::move(reply);
  co_return answer.toBool();
}

QCoro::Task<bool> ZorvathanEngine::setDifficultyLevel(int level) {
  auto reply = _sendRequest(_EngineCommand::setDifficultyLevel, level);
  const QVariant answer = co_await std::move(reply);
  co_return answer.toBool();
}

QCoro::Task<std::optional<QString>> ZorvathanEngine::getBestMoveTime(int ms, int threads) {
  auto reply = _sendRequest(_EngineCommand::bestMoveTime, searchPayload(ms, threads));
  const QVariant answer = co_await std::move(reply);
  // A refused search comes back as an invalid QVariant and becomes none.
  if (answer.typeId() != QMetaType::QString) co_return std::nullopt;
  co_return answer.toString();
}

QCoro::Task<std::optional<ZorvathanAnalysis>> ZorvathanEngine::analyzeFen(
    QString fen, int ms, ZorvathanRulesProfile profile) {
  auto reply = _sendRequest(_EngineCommand::analyzeFen, analysisPayload(fen, ms, profile));
  const QVariant answer = co_await std::move(reply);
  co_return ZorvathanAnalysis::_fromWire(answer);
}

QCoro::Task<bool> ZorvathanEngine::shutdown() {
  auto reply = _sendRequest(_EngineCommand::shutdown);
  const QVariant answer = co_await std::move(reply);
  // The cache is cleared only after the answer. If the request throws, the start stays cached and
  // _initialized keeps its value.
  _initialized = false;
  _initialization.reset();
  co_return answer.toBool();
}

}  // namespace zorvathan
