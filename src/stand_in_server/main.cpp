// zorvathan-stand-in-server [--port N]: the stand-in game server for local play and tests.
// Listens on 127.0.0.1 only and prints its origin.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "stand_in_server/stand_in_game_server.h"

// Reads --port (default 0, which lets the system pick a free port) and starts a StandInGameServer
// on the IPv4 loopback address. It then prints the server's origin, so a caller learns the port
// that was actually bound. The process exits with 2 when the port is not a whole number from 0 to
// 65535, and with 1 when listening fails. Otherwise it runs the Qt event loop until the
// application quits.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("zorvathan-stand-in-server"));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("A stand-in game server for local play and tests; not a production server."));
  parser.addHelpOption();
  const QCommandLineOption portOption(QStringLiteral("port"),
                                      QStringLiteral("Port to listen on (0: any free port)."),
                                      QStringLiteral("N"), QStringLiteral("0"));
  parser.addOption(portOption);
  parser.process(app);

  QTextStream out(stdout);
  QTextStream err(stderr);
  bool portOk = false;
  const uint port = parser.value(portOption).toUInt(&portOk);
  if (!portOk || port > 65535) {
    err << "zorvathan-stand-in-server: --port takes a number from 0 to 65535\n";
    return 2;
  }
  const QHostAddress address(QHostAddress::LocalHost);

  zorvathan::standin::StandInGameServer server;
  if (!server.listen(address, quint16(port))) {
    err << "zorvathan-stand-in-server: cannot listen on " << address.toString() << ":" << port
        << "\n";
    return 1;
  }
  out << server.origin() << Qt::endl;
  return app.exec();
}
