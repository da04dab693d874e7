#pragma once

#include <QList>
#include <QString>

namespace zorvathan {

class AppLocalizations;

// The tabs of the licence notices: the font (the only outside artwork), the Qt libraries, and
// the other libraries the game links.
enum class NoticeTab { assets, qt, libraries };

// One notice of outside material the game ships: three attribution lines (the source line
// opens `sourceUrl`) and the full notice text with the complete licence.
struct ThirdPartyNotice {
  QString key;
  QString source;
  QString sourceUrl;
  QString author;
  QString licence;
  QString text;

  friend bool operator==(const ThirdPartyNotice&, const ThirdPartyNotice&) = default;
};

// The notices of a tab, in the order shown.
QList<ThirdPartyNotice> thirdPartyNotices(NoticeTab tab);
QString noticeTabLabel(NoticeTab tab, const AppLocalizations& text);

}  // namespace zorvathan
