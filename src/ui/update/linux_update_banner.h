#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

namespace zorvathan {

class AppModel;
class LinuxUpdateService;
class TextBlock;

// A slim bar above the whole application when the product site publishes a newer build, with a
// download link and a close button; a closed version is not offered again. The check runs once,
// after the first frame.
class LinuxUpdateBanner : public QWidget {
  Q_OBJECT

 public:
  // Takes ownership of `child` and `service`; without a service it makes one for the product
  // site and the running version.
  LinuxUpdateBanner(QWidget* child, AppModel& model,
                    std::unique_ptr<LinuxUpdateService> service = nullptr,
                    QWidget* parent = nullptr);
  ~LinuxUpdateBanner() override;

  const std::optional<QString>& availableVersion() const { return _availableVersion; }
  QWidget* bar() const { return _bar; }
  LinuxUpdateService& service() const { return *_service; }
  // The check of the first frame, also for tests.
  QCoro::Task<> check();

 protected:
  bool event(QEvent* event) override;

 private:
  void _refresh();
  void _download();
  void _dismiss();

  QPointer<AppModel> _model;
  std::unique_ptr<LinuxUpdateService> _service;
  std::optional<QString> _availableVersion;
  QWidget* _bar;
  TextBlock* _text;
  QWidget* _downloadButton;
};

}  // namespace zorvathan
