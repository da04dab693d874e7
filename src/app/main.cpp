#include <QApplication>
#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "audio/qt_audio_backend.h"
#include "board/asset_caches.h"
#include "board/chess_piece_sprite.h"
#include "board/piece_svg_cache.h"
#include "core/engine_binding/native_engine_gateway.h"
#include "core/game/app_model.h"
#include "core/online/backend_api_client.h"
#include "core/platform/app_log.h"
#include "core/platform/recorded_task.h"
#include "core/platform/single_instance.h"
#include "l10n/localization_lookup.h"
#include "ui/kit/app_fonts.h"
#include "ui/kit/kit_style.h"
#include "ui/root/app_root.h"
#include "ui/shell/after_frame.h"

namespace {

using zorvathan::AppErrorCode;
using zorvathan::AppLog;

QtMessageHandler previousMessageHandler = nullptr;

// Toolkit errors go to the error log, then on to the handler that was there before.
void recordToolkitMessage(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    AppLog::record(
        AppErrorCode::toolkit, message,
        context.file
            ? std::optional<QString>(
                  QStringLiteral("%1:%2").arg(QString::fromUtf8(context.file)).arg(context.line))
            : std::nullopt);
  }
  if (previousMessageHandler) previousMessageHandler(type, context, message);
}

// The event loop's way out for exceptions thrown from event handlers and slots.
class Application : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      AppLog::record(AppErrorCode::uncaught, std::current_exception());
      throw;
    }
  }
};

QCoro::Task<> preloadPiecePicture(QString asset) {
  try {
    const QByteArray svg = co_await zorvathan::TextAssetCache::instance().readFile(asset);
    zorvathan::SvgPicture picture(zorvathan::PieceSvgCache::rewriteTranslucentColours(svg), 2.0);
    if (!picture.isValid()) qWarning().noquote() << "Piece picture cannot be read:" << asset;
  } catch (const std::exception& error) {
    qWarning().noquote() << error.what();
  }
}

// The 36 piece pictures of both piece themes, read at once; the sounds are checked alongside.
QCoro::Task<> preloadAssets(zorvathan::QtAudioBackend& audio) {
  std::vector<QCoro::Task<>> loads;
  for (const QString& theme : {QStringLiteral("Classic Gradient"), QStringLiteral("Classic")}) {
    for (const zorvathan::Player side : {zorvathan::Player::player2, zorvathan::Player::player1}) {
      for (const auto type :
           {zorvathan::ChessPieceType::king, zorvathan::ChessPieceType::queen,
            zorvathan::ChessPieceType::rook, zorvathan::ChessPieceType::bishop,
            zorvathan::ChessPieceType::knight, zorvathan::ChessPieceType::pawn,
            zorvathan::ChessPieceType::archbishop, zorvathan::ChessPieceType::chancellor,
            zorvathan::ChessPieceType::amazon}) {
        const QString path = zorvathan::ChessPieceSprite::assetPathFor(theme, type, side);
        loads.push_back(preloadPiecePicture(path.mid(QStringLiteral("assets/").size())));
      }
    }
  }
  try {
    audio.preload({QStringLiteral("piece_moved.mp3"), QStringLiteral("win.wav"),
                   QStringLiteral("lose.wav"), QStringLiteral("tie.wav")});
  } catch (const std::exception& error) {
    qWarning().noquote() << error.what();
  }
  for (QCoro::Task<>& load : loads) co_await std::move(load);
}

// Another game holds the data folder but did not bring its window forward. The settings are not
// read for the language: this start must not touch the running game's files.
void tellAlreadyRunning() {
  QLocale locale = QLocale::system();
  if (!zorvathan::isSupportedAppLocale(locale)) locale = QLocale(QLocale::English);
  const zorvathan::AppLocalizations text = zorvathan::lookupAppLocalizations(locale);
  QMessageBox box(QMessageBox::Information, text.chess(), text.gameAlreadyRunning(),
                  QMessageBox::Ok);
  box.setLayoutDirection(locale.textDirection());
  box.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
  Application app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zorvathan"));

  // Before anything in the data folder is read or written: a second game on the same folder
  // would overwrite this one's settings and autosave.
  zorvathan::SingleInstance instance(
      QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
  switch (instance.start()) {
    case zorvathan::SingleInstance::Start::first: break;
    case zorvathan::SingleInstance::Start::otherRaised: return 0;
    case zorvathan::SingleInstance::Start::otherSilent: tellAlreadyRunning(); return 1;
  }

  QCoro::waitFor(AppLog::init());
  if (instance.lockProblem()) AppLog::record(AppErrorCode::instanceLock, *instance.lockProblem());
  previousMessageHandler = qInstallMessageHandler(recordToolkitMessage);
  AppLog::installTerminateHandler();
  QObject::connect(&app, &QGuiApplication::applicationStateChanged, &app,
                   [](Qt::ApplicationState state) {
                     if (state != Qt::ApplicationActive)
                       zorvathan::runRecorded([] { return AppLog::flush(); });
                   });
  zorvathan::loadApplicationFonts();
  zorvathan::KitStyle::install();
  // ZORVATHAN_API_ORIGIN points the game at a stand-in game server for local play.
  zorvathan::BackendApiConfig::applyEnvironmentOrigin();

  auto audio = std::make_shared<zorvathan::QtAudioBackend>();

  auto appModel = std::make_unique<zorvathan::AppModel>(
      zorvathan::AppModelServices{.engine = std::make_unique<zorvathan::NativeEngineGateway>(),
                                  .audioBackend = audio,
                                  .screenAwakeController = nullptr,
                                  .engineStartsWithModel = false});
  zorvathan::AppRoot root(std::move(appModel));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    root.setMinimumSize(zorvathan::smallestWindowSize(screen->availableGeometry()));
    root.setGeometry(zorvathan::firstWindowGeometry(screen->availableGeometry()));
  } else {
    root.resize(1024, 768);
  }
  // The engine, the piece pictures and the sounds wait until the first screen is painted:
  // nothing the first screen does not show delays it, and a picture it does show is read when it
  // is drawn.
  std::optional<QCoro::Task<>> preloading;
  runAfterFirstPaint(&root, [&] {
    root.appModel().allowEngineStart();
    preloading = preloadAssets(*audio);
  });
  QObject::connect(&instance, &zorvathan::SingleInstance::raiseRequested, &root, [&root] {
    if (root.isMinimized()) root.showNormal();
    root.raise();
    root.activateWindow();
  });
  root.show();
  const int result = app.exec();
  QCoro::waitFor(AppLog::flush());
  return result;
}
