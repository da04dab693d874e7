#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <optional>

#include "ui/kit/info_screen.h"

namespace zorvathan {

class AppModel;
class PanelCard;
class RoundedButton;
class TextBlock;
class VersionsCard;

// The about screen: one sentence on the game, the versions of the app, the engine and the game
// server, and the links to the product site, its privacy and contributors pages and the licence
// notices. A long press on the versions card opens the error report. The server is asked once
// per opening; without a connection its version reads "Unavailable".
class AboutView : public InfoScreen {
  Q_OBJECT

 public:
  explicit AboutView(AppModel& appModel, QWidget* parent = nullptr);

  VersionsCard* versions() const { return _versions; }
  // The server's answer once it came: its version, or none when it gave none.
  const std::optional<std::optional<QString>>& serverVersion() const { return _serverVersion; }

  void openDiagnosticsReport();

 protected:
  void arrange(bool wide) override;
  void refresh() override;

 private:
  QCoro::Task<> loadServerVersion();
  void openSitePage(const char* path);
  QList<QWidget*> parts() const;

  QPointer<AppModel> _appModel;
  bool _serverAsked = false;
  std::optional<std::optional<QString>> _serverVersion;
  PanelCard* _introCard;
  TextBlock* _intro;
  VersionsCard* _versions;
  RoundedButton* _website;
  RoundedButton* _privacy;
  RoundedButton* _notices;
  RoundedButton* _contributors;
  RoundedButton* _rate = nullptr;
};

}  // namespace zorvathan
