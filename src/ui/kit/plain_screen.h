#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace zorvathan {

class AppLocalizations;
class ScreenHeader;

// A screen with only the backdrop and a title bar whose back control pops it: what a part of
// the game that is not in this build yet shows when it is opened.
class PlainScreen : public QWidget {
  Q_OBJECT

 public:
  using TitleText = std::function<QString(const AppLocalizations&)>;

  explicit PlainScreen(TitleText title, QWidget* parent = nullptr);

  ScreenHeader* header() const { return _header; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  TitleText _title;
  QWidget* _backdrop;
  ScreenHeader* _header;
};

}  // namespace zorvathan
