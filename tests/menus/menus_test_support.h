#pragma once

#include <QAbstractButton>
#include <QString>
#include <QTcpServer>
#include <QWidget>

#include "support/root_fixture.h"
#include "support/screenshot_support.h"
#include "support/test_support.h"
#include "support/widget_test_support.h"

namespace zorvathan::testing {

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

}  // namespace zorvathan::testing
