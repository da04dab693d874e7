#pragma once

#include <QList>
#include <QWidget>

#include "ui/kit/info_screen.h"
#include "ui/screens/info/notices.h"

class QVBoxLayout;

namespace zorvathan {

class PanelCard;
class TextBlock;

// Three tabs in a sliding control; the chosen one sits on a raised thumb.
class NoticeTabPicker : public QWidget {
  Q_OBJECT

 public:
  NoticeTabPicker(std::function<void(NoticeTab)> onChanged, QWidget* parent = nullptr);

  NoticeTab selected() const { return _selected; }
  void setSelected(NoticeTab tab);
  QRectF tabRect(int index) const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void(NoticeTab)> _onChanged;
  NoticeTab _selected = NoticeTab::assets;
};

// The licence notices of the outside material the game ships: the font and the libraries it
// links, each with its source, author, licence and the complete licence text, which can be
// selected and copied.
class ThirdPartyNoticesView : public InfoScreen {
  Q_OBJECT

 public:
  explicit ThirdPartyNoticesView(QWidget* parent = nullptr);

  NoticeTab tab() const { return _tab; }
  void selectTab(NoticeTab tab);
  // The notice texts of the card now shown.
  QList<SelectableText*> noticeTexts() const;

 protected:
  void arrange(bool wide) override;
  void refresh() override;

 private:
  void buildCard();

  NoticeTab _tab = NoticeTab::assets;
  QWidget* _page;
  TextBlock* _intro;
  NoticeTabPicker* _picker;
  QWidget* _cardContent;
  QVBoxLayout* _cardLayout;
};

}  // namespace zorvathan
