/*
 * A settings row showing the chosen language, and the dialog that picks one. The row's two text
 * blocks are positioned by hand beside a painted chevron and divider, and they refresh whenever
 * the app model changes. On release inside the row, `pickLanguage` shows a LanguageDialog and
 * stores the chosen code through the app model. The dialog lists a system-default row followed by
 * one row per app language, and keeps the list invisible until a frame has laid it out. `fitList`
 * then measures the rows and uses `fitLanguageList` to size the list to whole rows around the
 * current language and scroll to them. `languageRowFor` keeps row numbering consistent between the
 * dialog and the fit.
 */
#include "ui/screens/settings/language_picker.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/game/app_model.h"
#include "core/platform/recorded_task.h"
#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "ui/kit/custom_dialog.h"
#include "ui/kit/info_screen.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/shell/after_frame.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

// The budget is 55% of the screen height minus the bottom space. Example: rows 40 high, 10 apart
// (tops 0,50,100..., bottoms 40,90,...) with a budget of 200 give n=3. For current=5, start=4 and
// `grow` reaches end=7 (bottom 390 minus top 200 is 190). Pulling back to top 150 would make 240,
// so rows 4..7 are shown at offset 200.
LanguageListFit fitLanguageList(const std::vector<double>& tops, const std::vector<double>& bottoms,
                                int current, double screenHeight) {
  // Uses the shorter vector's length; with no rows it returns a default-constructed fit.
  const int count = int(std::min(tops.size(), bottoms.size()));
  if (count == 0) return {};
  const double budget = screenHeight * 0.55 - LanguageDialog::kBottomSpace;
  // An out-of-range current is clamped into the list.
  current = std::clamp(current, 0, count - 1);
  // How many rows fit below the first row's top; the first row always counts.
  int n = 0;
  while (n + 1 < count && bottoms[n + 1] - tops[0] <= budget) ++n;
  // Places about half of the rows that fit above the current row.
  int start = std::clamp(current - n / 2, 0, count - 1);
  auto grow = [&](int from) {
    int end = from;
    while (end + 1 < count && bottoms[end + 1] - tops[from] <= budget) ++end;
    return end;
  };
  int end = grow(start);
  // Near the end of the list the window is pulled back up so that it stays full.
  while (start > 0 && bottoms[end] - tops[start - 1] <= budget) --start;
  end = grow(start);
  // The height includes the bottom space; the offset is the first shown row's top, which becomes
  // the scroll value.
  return {start, end, bottoms[end] - tops[start] + LanguageDialog::kBottomSpace, tops[start]};
}

// Row 0 is the system-default entry, so languages count from 1. An unknown code also returns 0.
int languageRowFor(const QString& code) {
  const QList<AppLanguage>& languages = appLanguages();
  for (int i = 0; i < languages.size(); ++i) {
    if (languages[i].code == code) return i + 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------

LanguagePicker::LanguagePicker(AppModel& appModel, QWidget* parent)
    : QWidget(parent),
      _appModel(&appModel),
      _title(new TextBlock({}, this)),
      _value(new TextBlock({}, this)) {
  setObjectName(QStringLiteral("language-picker"));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Presses on the texts fall through to the picker itself.
  for (TextBlock* text : {_title, _value}) text->setAttribute(Qt::WA_TransparentForMouseEvents);
  connect(&appModel, &AppModel::changed, this, &LanguagePicker::refresh);
  refresh();
}

void LanguagePicker::refresh() {
  if (!_appModel) return;
  const UiContext* context = UiContext::of(this);
  const AppLocalizations& text = context->localizations();
  const AppTheme& theme = context->theme();
  _title->setText(text.language());
  _title->setTextFont(context->font(14, QFont::Medium));
  _title->setColor(primaryTextColor(theme));
  // A code with no endonym shows the system-default label.
  const std::optional<QString> endonym = appLanguageEndonym(_appModel->preferences().languageCode());
  _value->setText(endonym.value_or(text.languageSystemDefault()));
  _value->setTextFont(context->font(12));
  _value->setColor(captionColor(theme));
  updateGeometry();
  place();
  update();
}

QString LanguagePicker::shownLanguage() const {
  return _value->text();
}

// 26 is reserved for the chevron; 12 above, 2 between the texts and 12 below.
int LanguagePicker::heightForWidth(int width) const {
  const int textWidth = std::max(0, width - 26);
  return 12 + _title->heightForWidth(textWidth) + 2 + _value->heightForWidth(textWidth) + 12;
}

QSize LanguagePicker::sizeHint() const {
  return QSize(300, heightForWidth(300));
}

QSize LanguagePicker::minimumSizeHint() const {
  // The minimum height is measured at width 300, whatever the actual width.
  return QSize(80, heightForWidth(300));
}

void LanguagePicker::place() {
  const int textWidth = std::max(0, width() - 26);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Right to left, the text block is pushed to the right edge and the chevron is drawn on the
  // left.
  const int x = rtl ? width() - textWidth : 0;
  const int titleHeight = _title->heightForWidth(textWidth);
  _title->setGeometry(x, 12, textWidth, titleHeight);
  _value->setGeometry(x, 12 + titleHeight + 2, textWidth, _value->heightForWidth(textWidth));
  // Fixes the height to the wrapped text at the current width, and does so only when it differs.
  if (height() != heightForWidth(width())) setFixedHeight(heightForWidth(width()));
}

void LanguagePicker::resizeEvent(QResizeEvent*) {
  place();
}

bool LanguagePicker::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType() || event->type() == QEvent::ParentChange ||
      event->type() == QEvent::LayoutDirectionChange) {
    refresh();
  }
  return QWidget::event(event);
}

void LanguagePicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const AppTheme& theme = appThemeOf(this);
  // Only the chevron is dimmed here; the child texts paint themselves and are dimmed through
  // opacity effects on press.
  if (_pressed) painter.setOpacity(0.4);
  // The chevron, 16 across, at the end of the line.
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // The chevron is 10 wide and 5 high, centered 8 from the end edge.
  const double cx = rtl ? 8 : width() - 8;
  const double cy = height() / 2.0;
  QPainterPath chevron;
  chevron.moveTo(cx - 5, cy - 2.5);
  chevron.lineTo(cx, cy + 2.5);
  chevron.lineTo(cx + 5, cy - 2.5);
  painter.setPen(QPen(captionColor(theme), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(chevron);
  painter.setOpacity(1);
  // The divider below the line.
  painter.fillRect(QRectF(0, height() - 0.6, width(), 0.6),
                   toQColor(GamePalette::of(theme).outline));
}

// Only the left button arms the press.
void LanguagePicker::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  _pressed = true;
  for (TextBlock* text : {_title, _value}) {
    auto* effect = new QGraphicsOpacityEffect(text);
    effect->setOpacity(0.4);
    text->setGraphicsEffect(effect);
  }
  update();
}

void LanguagePicker::mouseReleaseEvent(QMouseEvent* event) {
  if (!_pressed) return;
  _pressed = false;
  for (TextBlock* text : {_title, _value}) text->setGraphicsEffect(nullptr);
  update();
  // Releasing outside the row cancels without opening the dialog.
  if (rect().contains(event->position().toPoint())) {
    runRecorded([&] { return pickLanguage(); });
  }
}

QCoro::Task<> LanguagePicker::pickLanguage() {
  if (!_appModel) co_return;
  QPointer<LanguagePicker> self(this);
  QPointer<AppModel> model = _appModel;
  auto dialog = std::make_unique<LanguageDialog>(_appModel->preferences().languageCode(), this);
  QCoro::Task<std::optional<QVariant>> shown = showCustomGeneralDialog(this, std::move(dialog));
  // Nullopt means the dialog closed without a row's code; the system-default row yields an empty
  // code.
  const std::optional<QVariant> chosen = co_await std::move(shown);
  // The model is guarded separately because the picker may be gone while the dialog was open.
  if (!chosen || !model) co_return;
  QCoro::Task<> storing = model->setLanguageCode(chosen->toString());
  co_await std::move(storing);
}

// ---------------------------------------------------------------------------------------------

LanguageDialog::LanguageDialog(QString currentCode, const QWidget* opener, QWidget* parent)
    : QWidget(parent), _code(std::move(currentCode)) {
  setObjectName(QStringLiteral("language-dialog"));
  const UiContext* context = UiContext::of(opener);
  // Wide enough for every language's name on one line, within the window.
  const int windowWidth = opener ? opener->window()->width() : 400;
  // The width is the smallest of 320, the dialog's maximum width less 32, and the window width
  // less 96, never below 0. A 360-wide window gives 264.
  setMinimumWidth(
      std::max(0, std::min({320, int(dialogMaxWidthFor(opener)) - 32, windowWidth - 96})));
  // An open dialog keeps the look it was opened with.
  const AppTheme& theme = context->theme();
  const AppLocalizations& text = context->localizations();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* title = new TextBlock(text.language());
  title->setObjectName(QStringLiteral("language-dialog-title"));
  title->setTextFont(context->font(22));
  title->setColor(primaryTextColor(theme));
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  column->addSpacing(15);

  _column = new QWidget;
  // Rows are laid out left to right regardless of the app's direction.
  _column->setLayoutDirection(Qt::LeftToRight);
  auto* rows = new QVBoxLayout(_column);
  rows->setContentsMargins(0, 0, 8, int(kBottomSpace));
  rows->setSpacing(10);
  // Entry 0 is the system default with an empty code, then one per app language, matching the
  // numbering of `languageRowFor`.
  QList<std::pair<QString, QString>> entries{{text.languageSystemDefault(), QString()}};
  for (const AppLanguage& language : appLanguages()) {
    entries.append({language.endonym, language.code});
  }
  const int current = languageRowFor(_code);
  // An unknown nonempty code highlights no row; otherwise `languageRowFor`'s 0 would mark the
  // system-default row.
  const bool known = _code.isEmpty() || current > 0;
  for (int i = 0; i < entries.size(); ++i) {
    RoundedButtonOptions options;
    options.fontSize = 16;
    options.color = primaryTextColor(theme);
    options.iconGap = 10;
    options.fixedHeight = true;
    if (known && i == current) options.faceColor = toQColor(GamePalette::of(theme).tab);
    auto* row = new RoundedButton(entries[i].first, {}, options);
    row->setObjectName(QStringLiteral("language-row-") + (entries[i].second.isEmpty()
                                                              ? QStringLiteral("system")
                                                              : entries[i].second));
    // Each row closes the dialog with its code as the result.
    row->setOnPressed([row, code = entries[i].second] { DialogLayer::close(row, code); });
    rows->addWidget(row);
    _rows.push_back(row);
  }

  auto* scroll = new ThinScrollArea(_column);
  scroll->setThumbColor(withAlpha(primaryTextColor(theme), 0.5));
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  _list = scroll;
  _list->setObjectName(QStringLiteral("language-list"));
  // Unseen until it has been fitted to whole rows.
  auto* hidden = new QGraphicsOpacityEffect(_list);
  hidden->setOpacity(0);
  _list->setGraphicsEffect(hidden);
  column->addWidget(_list);
  column->addSpacing(15);

  RoundedButtonOptions cancelOptions;
  cancelOptions.fontSize = 16;
  cancelOptions.color = primaryTextColor(theme);
  cancelOptions.iconGap = 10;
  cancelOptions.fixedHeight = true;
  auto* cancel = new RoundedButton(text.cancel(), {}, cancelOptions);
  cancel->setObjectName(QStringLiteral("language-cancel"));
  cancel->setOnPressed([cancel] { DialogLayer::close(cancel); });
  column->addWidget(cancel);
}

void LanguageDialog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The fit is scheduled only once per dialog.
  if (_fit || _fitScheduled) return;
  _fitScheduled = true;
  // Caps the list at the same 55% of the window that `fitLanguageList` budgets for, before it is
  // measured.
  _list->setMaximumHeight(int(window()->height() * 0.55));
  runAfterFrame(this, [this] { fitList(); });
}

void LanguageDialog::fitList() {
  if (!stillShown(this)) return;
  std::vector<double> tops;
  std::vector<double> bottoms;
  for (RoundedButton* row : _rows) {
    // Geometries are relative to `_column`, so the tops match scroll positions.
    tops.push_back(row->geometry().top());
    bottoms.push_back(row->geometry().top() + row->height());
  }
  _fit = fitLanguageList(tops, bottoms, languageRowFor(_code), window()->height());
  _list->setMaximumHeight(QWIDGETSIZE_MAX);
  _list->setFixedHeight(int(std::ceil(_fit->height)));
  _list->setGraphicsEffect(nullptr);
  // The scroll waits one more frame so that the new fixed height has taken effect.
  runAfterFrame(this, [this] {
    if (!stillShown(this) || !_fit) return;
    _list->verticalScrollBar()->setValue(int(std::lround(_fit->offset)));
  });
}

}  // namespace zorvathan
