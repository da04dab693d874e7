/*
 * Shows the third-party notices: an intro, a three-tab picker and a card listing the notices of
 * the selected tab. Choosing a tab calls selectTab, which rebuilds only the card's widgets from
 * thirdPartyNotices. It then calls refresh, which styles every text and writes the source, author
 * and licence rows as HTML with the current language's labels. Each row stores its raw value in
 * properties (noticeRow, noticeValue, noticeUrl) when it is built. This lets refresh rewrite the
 * rows after a language or theme change without rebuilding them. The picker paints itself and maps
 * clicks to tabs, mirroring tab positions in right-to-left layouts.
 */
#include "ui/screens/info/third_party_notices_view.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/kit/layout_helpers.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// The index into this array is the tab's slot for tabRect and the order in which the picker paints
// and hit-tests the tabs.
constexpr NoticeTab kTabs[] = {NoticeTab::assets, NoticeTab::qt, NoticeTab::libraries};

// Escapes HTML special characters, so notice values and labels appear as literal text inside the
// HTML rows that refresh writes.
QString toHtml(const QString& text) {
  return text.toHtmlEscaped();
}

// A faint line between two notices of a tab, with 20 above and below it.
class NoticeDivider : public QWidget {
 public:
  NoticeDivider() {
    setObjectName(QStringLiteral("notice-divider"));
    // 41 px is 20 px above, the 1 px line, and 20 px below.
    setFixedHeight(41);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The line is the primary text colour at 12 % opacity across the full width, starting at y =
    // 20.
    painter.fillRect(QRectF(0, 20, width(), 1),
                     withAlpha(primaryTextColor(appThemeOf(this)), 0.12));
  }
};

}  // namespace

NoticeTabPicker::NoticeTabPicker(std::function<void(NoticeTab)> onChanged, QWidget* parent)
    : QWidget(parent), _onChanged(std::move(onChanged)) {
  setObjectName(QStringLiteral("notice-tab-picker"));
  setCursor(Qt::PointingHandCursor);
  // Takes any width it is given but keeps a fixed height.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void NoticeTabPicker::setSelected(NoticeTab tab) {
  // Choosing the tab already selected does not repaint. This method never calls _onChanged, so
  // selectTab can call it without looping back.
  if (tab == _selected) return;
  _selected = tab;
  update();
}

QSize NoticeTabPicker::sizeHint() const {
  return {300, 36};
}

// Splits the width, less a 2 px inset on each side, into three equal slots. For example, a width
// of 304 gives slots 100 wide. Index 0 then starts at x = 2 left to right, or at x = 202 right to
// left.
QRectF NoticeTabPicker::tabRect(int index) const {
  const double w = (width() - 4) / 3.0;
  // The first tab starts at the reading direction's start.
  const int place = layoutDirection() == Qt::RightToLeft ? 2 - index : index;
  return {2 + place * w, 2, w, height() - 4.0};
}

void NoticeTabPicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const UiContext* context = UiContext::of(this);
  const AppTheme& theme = context->theme();
  const QColor primary = primaryTextColor(theme);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withAlpha(primary, 0.08));
  // Draws the whole control as a faint rounded track. The selected tab is then drawn on top of it
  // as a solid pill with a smaller radius.
  painter.drawRoundedRect(QRectF(rect()), 9, 9);
  for (int i = 0; i < 3; ++i) {
    const QRectF box = tabRect(i);
    const bool selected = kTabs[i] == _selected;
    if (selected) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(withAlpha(surfaceTone(theme), 1.0));
      painter.drawRoundedRect(box, 7, 7);
    }
    const QFont font = context->font(12, QFont::Bold);
    painter.setFont(font);
    painter.setPen(selected ? primary : withAlpha(primary, 0.78));
    const QRectF textBox = box.adjusted(6, 0, -6, 0);
    // The caption is elided at the right to fit the slot minus 6 px of padding on each side.
    const QString label = QFontMetricsF(font).elidedText(
        noticeTabLabel(kTabs[i], context->localizations()), Qt::ElideRight, textBox.width());
    painter.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine, label);
  }
}

void NoticeTabPicker::mouseReleaseEvent(QMouseEvent* event) {
  for (int i = 0; i < 3; ++i) {
    // Only a release inside a tab other than the selected one counts. Releases on the selected tab
    // or on the 2 px border change nothing.
    if (tabRect(i).contains(event->position()) && kTabs[i] != _selected) {
      setSelected(kTabs[i]);
      if (_onChanged) _onChanged(kTabs[i]);
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------

ThirdPartyNoticesView::ThirdPartyNoticesView(QWidget* parent) : InfoScreen(false, parent) {
  // The page is owned by the view from the start. arrange later wraps it in a scroll area, and
  // buildCard fills the card for the initial tab.
  setObjectName(QStringLiteral("third-party-notices-view"));
  _page = new QWidget(this);
  auto* column = new QVBoxLayout(_page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _intro = new TextBlock;
  _intro->setObjectName(QStringLiteral("third-party-notices-intro"));
  column->addWidget(_intro);
  column->addSpacing(15);
  // The picker reports clicks back into selectTab, which keeps _tab, the picker's selection and
  // the card in step.
  _picker = new NoticeTabPicker([this](NoticeTab tab) { selectTab(tab); });
  column->addWidget(_picker);
  column->addSpacing(15);
  _cardContent = new QWidget;
  _cardLayout = new QVBoxLayout(_cardContent);
  _cardLayout->setContentsMargins(0, 0, 0, 0);
  _cardLayout->setSpacing(0);
  auto* card = new PanelCard(_cardContent, 18);
  card->setObjectName(QStringLiteral("notice-card"));
  column->addWidget(card);
  column->addStretch(1);
  // Kept hidden until arrange places it in the body and shows it.
  _page->hide();
  buildCard();
}

void ThirdPartyNoticesView::arrange(bool wide) {
  // Parented back to the view before it is wrapped in a new scroll area. Changing the parent hides
  // it, hence the show at the end.
  _page->setParent(this);
  setHeader(
      ScreenHeader::forPage(this, UiContext::of(this)->localizations().thirdPartyNotices(), wide));
  setInsets(12, 24);
  setBody(new ShadowRoom(new ThinScrollArea(_page)));
  _page->show();
}

void ThirdPartyNoticesView::selectTab(NoticeTab tab) {
  // Reselecting the current tab leaves the card alone. This matters because buildCard deletes and
  // recreates every text on it.
  if (tab == _tab) return;
  _tab = tab;
  _picker->setSelected(tab);
  // Only the card changes; the page keeps its scroll position.
  buildCard();
  // The new widgets have neither fonts, colours nor row HTML until refresh styles them.
  refresh();
}

QList<SelectableText*> ThirdPartyNoticesView::noticeTexts() const {
  QList<SelectableText*> texts;
  for (SelectableText* label : _cardContent->findChildren<SelectableText*>()) {
    // The name prefix keeps only the full notice bodies and leaves out the three attribution rows,
    // whose names start with notice-source-, notice-author- or notice-license-.
    if (label->objectName().startsWith(u"notice-text-")) texts.append(label);
  }
  return texts;
}

void ThirdPartyNoticesView::buildCard() {
  // Removes every item, including dividers and spacings. Spacer items have no widget, and deleting
  // a null pointer does nothing.
  while (QLayoutItem* item = _cardLayout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const QList<ThirdPartyNotice> notices = thirdPartyNotices(_tab);
  for (int i = 0; i < notices.size(); ++i) {
    const ThirdPartyNotice& notice = notices[i];
    if (i > 0) {
      _cardLayout->addWidget(new NoticeDivider);
    }
    // Each notice gets three rows, with 10 px after the source and author rows and 20 px before
    // the full text. Names look like "notice-source-qt". The row text itself is only set in
    // refresh.
    for (const char* row : {"source", "author", "license"}) {
      auto* line = new SelectableText;
      line->setObjectName(QStringLiteral("notice-%1-%2").arg(QLatin1String(row), notice.key));
      line->setProperty("noticeRow", QLatin1String(row));
      // Comparing with string_view compares characters, not the pointers, so the row is matched by
      // its content.
      line->setProperty("noticeValue", row == std::string_view("source")   ? notice.source
                                       : row == std::string_view("author") ? notice.author
                                                                           : notice.licence);
      if (row == std::string_view("source")) {
        // Links in the source row open in the system's handler for the address rather than inside
        // the text view.
        connect(line, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
          // Without a browser nothing visible happens.
          QDesktopServices::openUrl(url);
        });
        line->setProperty("noticeUrl", notice.sourceUrl);
      }
      _cardLayout->addWidget(line);
      _cardLayout->addSpacing(row == std::string_view("license") ? 20 : 10);
    }
    auto* text = new SelectableText;
    text->setObjectName(QStringLiteral("notice-text-") + notice.key);
    // Licence texts are English: they read left to right in every language.
    text->setLayoutDirection(Qt::LeftToRight);
    QTextOption option = text->document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    text->document()->setDefaultTextOption(option);
    // Set as plain text, so markup-like characters in a licence are shown as written.
    text->setPlainText(notice.text);
    _cardLayout->addWidget(text);
  }
}

void ThirdPartyNoticesView::refresh() {
  const UiContext* context = UiContext::of(this);
  const AppLocalizations& text = context->localizations();
  const AppTheme& theme = context->theme();
  const QColor primary = primaryTextColor(theme);
  if (header()) header()->setTitle(text.thirdPartyNotices());
  _intro->setText(text.thirdPartyNoticesIntro());
  _intro->setTextFont(context->font(16));
  _intro->setColor(secondaryTextColor(theme));
  _picker->update();
  const QFont body = context->font(16);
  for (SelectableText* label : _cardContent->findChildren<SelectableText*>()) {
    label->setFont(body);
    label->setTextColor(primary);
    const QString row = label->property("noticeRow").toString();
    // The full notice texts have no noticeRow property, so they keep their plain text and only
    // receive the font and colour.
    if (row.isEmpty()) continue;
    const QString name = row == u"source"   ? text.sourceLabel()
                         : row == u"author" ? text.authorLabel()
                                            : text.licenseLabel();
    const QString value = toHtml(label->property("noticeValue").toString());
    const QString url = label->property("noticeUrl").toString();
    // Only the source row has a URL. It becomes an underlined link in the primary colour, with the
    // address escaped for the attribute.
    const QString shown = url.isEmpty() ? value
                                        : QStringLiteral(
                                              "<a href=\"%1\" style=\"color: %2; text-decoration: "
                                              "underline;\">%3</a>")
                                              .arg(url.toHtmlEscaped(), primary.name(), value);
    const bool rtl = context->layoutDirection() == Qt::RightToLeft;
    // The row's direction follows the app's layout direction, so label and value swap sides right
    // to left while the notice text stays left to right. The result looks like <div dir="ltr"
    // style="color: …;"><b>label: </b>value</div>.
    label->setHtml(QStringLiteral("<div dir=\"%1\" style=\"color: %2;\"><b>%3: </b>%4</div>")
                       .arg(rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"), primary.name(),
                            toHtml(name), shown));
  }
}

}  // namespace zorvathan
