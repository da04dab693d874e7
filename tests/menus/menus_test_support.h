#pragma once

#include <QAbstractButton>
#include <QString>
#include <QTcpServer>
#include <QWidget>
#include <chrono>
#include <functional>

#include "support/root_fixture.h"
#include "support/test_support.h"

namespace zorvathan::testing {

// Runs the event loop until the condition holds or the limit passes.
bool pumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
void pumpFor(std::chrono::milliseconds duration);

// A local HTTP server that answers every request with the given update manifest.
class ManifestServer {
 public:
  explicit ManifestServer(QByteArray body, int status = 200);
  QString origin() const;
  void setBody(QByteArray body) { _body = std::move(body); }
  int requests() const { return _requests; }

 private:
  QTcpServer _server;
  QByteArray _body;
  int _status;
  int _requests = 0;
};

// Where screenshot tests write: ZORVATHAN_SCREENSHOT_DIR, or a temporary folder.
QString screenshotsDir();
// The index of the first light application theme.
int firstLightTheme();

}  // namespace zorvathan::testing
