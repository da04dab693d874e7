/*
 * Builds the settings screen's panes: SectionPanel and SettingsSection frame any content under a
 * heading, QuickSelectBlock swaps a ThemePicker by segment, ToggleRow wraps a painted
 * SettingsSwitch, Toggles binds six rows to AppModel's preferences, OptionsBlock stacks the
 * language line over them, and ResetAllSettingsButton draws the reset action. Widgets that show
 * text or theme colours re-read them from UiContext when its change event or a parent change
 * arrives, so a new language or theme reaches them without a rebuild. Writes go one way, from a
 * switch or wheel into AppModel's setters; values come back through AppModel::changed, and rows
 * that already match are left alone.
 */
#include "ui/screens/settings/settings_panes.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/game/app_model.h"
#include "core/platform/recorded_task.h"
#include "l10n/app_localizations.h"
#include "ui/kit/game_face.h"
#include "ui/kit/game_segmented_control.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/kit/widget_shadow.h"
#include "ui/screens/settings/language_picker.h"
#include "ui/screens/settings/theme_pickers.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// Corner radius shared by the drop shadow and the panel, so the two follow the same curve.
constexpr double kSectionRadius = 8;
// Pixels left under each panel for its shadow. The layout margin and the paint box both use it, so
// changing only one of them clips the shadow or leaves a gap.
constexpr int kShadowRoom = 5;

// The panel of a settings section: the palette's panel fill, radius 8, an outline on dark
// themes and a soft drop shadow.
class SectionPanel : public QWidget {
 public:
  explicit SectionPanel(QWidget* content, QWidget* parent = nullptr) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    // The shadow is painted inside the widget's own bottom margin.
    layout->setContentsMargins(12, 12, 12, 12 + kShadowRoom);
    layout->addWidget(content);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = appThemeOf(this);
    const GamePalette& palette = GamePalette::of(theme);
    const double border = adaptivePanelBorderWidth(this);
    const double half = border / 2;
    // The box stops kShadowRoom above the bottom, so the shadow drawn 2 below it stays inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -kShadowRoom);
    paintBoxShadows(painter, box, kSectionRadius,
                    {BoxShadow{QColor::fromRgba(0x33000000), QPointF(0, 2), 4, 0}});
    // Light themes draw the fill with no outline; dark themes stroke it with the adaptive border
    // width.
    painter.setPen(theme.isLight() ? QPen(Qt::NoPen) : QPen(toQColor(palette.outline), border));
    painter.setBrush(toQColor(palette.panel));
    // A stroke is centred on its path, so the rect is inset by half the pen width and the radius
    // shrinks by the same amount. With a 2-pixel border, the outer edge of the line lands exactly
    // on the box and still rounds at 8.
    painter.drawRoundedRect(box.adjusted(half, half, -half, -half), kSectionRadius - half,
                            kSectionRadius - half);
  }
};

}  // namespace

SettingsSection::SettingsSection(std::function<QString()> title, QWidget* content, QWidget* parent)
    : QWidget(parent), _title(std::move(title)), _heading(new TextBlock) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  _heading->setContentsMargins(2, 0, 2, 0);
  column->addWidget(_heading);
  _panel = new SectionPanel(content);
  column->addWidget(_panel);
  refresh();
}

bool SettingsSection::event(QEvent* event) {
  // The heading's font, colour and text come from the UiContext found from this widget, so both a
  // context change and a reparent call for a refresh.
  if (event->type() == UiContext::changeEventType() || event->type() == QEvent::ParentChange) {
    refresh();
  }
  return QWidget::event(event);
}

void SettingsSection::refresh() {
  const UiContext* context = UiContext::of(this);
  QFont font = context->font(10, QFont::DemiBold);
  // Letter spacing would break the joined letters of Arabic script.
  if (context->layoutDirection() == Qt::LeftToRight) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
  }
  _heading->setTextFont(font);
  // The title is a function, not a string, so each refresh asks it again and a language change
  // gives the new wording, upper-cased.
  _heading->setText(_title().toUpper());
  _heading->setColor(captionColor(context->theme()));
}

// ---------------------------------------------------------------------------------------------

QuickSelectBlock::QuickSelectBlock(AppModel& appModel, QWidget* parent)
    : QWidget(parent), _appModel(&appModel), _layout(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("quick-select"));
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(10);
  // The well is kept as a plain QWidget and cast back in buildSegments when a new segmented
  // control is set into it.
  auto* well = new GameWell(8);
  _well = well;
  _layout->addWidget(_well);
  // buildSegments runs before the picker is added, so the control sits above the picker in the
  // column.
  buildSegments();
  _picker = new ThemePicker(ThemePicker::Kind::ui, appModel);
  _layout->addWidget(_picker);
}

void QuickSelectBlock::buildSegments() {
  // The cached labels let event() tell whether a context change really altered the wording.
  _labels = labels();
  QList<GameSegmentedControl::Segment> segments{{int(Segment::ui), _labels[0]},
                                                {int(Segment::board), _labels[1]},
                                                {int(Segment::pieces), _labels[2]}};
  // The old control is deleted before the new one is made. On the first call _segments is null,
  // and deleting it does nothing.
  delete _segments;
  _segments = new GameSegmentedControl(
      segments, int(_segment),
      [this](const QVariant& value) {
        // An invalid value carries no segment and is ignored.
        if (!value.isValid()) return;
        select(Segment(value.toInt()));
      },
      QMargins(3, 3, 3, 3));
  _segments->setObjectName(QStringLiteral("quick-select-segments"));
  static_cast<GameWell*>(_well)->setChild(_segments);
}

void QuickSelectBlock::select(Segment segment) {
  // Choosing the current segment again does nothing, and no picker is built once the model is
  // gone.
  if (segment == _segment || !_appModel) return;
  _segment = segment;
  _segments->setSelected(int(segment));
  // A new picker starts on the stored setting.
  auto* picker = new ThemePicker(segment == Segment::ui      ? ThemePicker::Kind::ui
                                 : segment == Segment::board ? ThemePicker::Kind::board
                                                             : ThemePicker::Kind::pieces,
                                 *_appModel);
  // The new picker takes the old one's slot before the old one is deleted, so it stays below the
  // segmented control.
  _layout->replaceWidget(_picker, picker);
  delete _picker;
  _picker = picker;
}

bool QuickSelectBlock::event(QEvent* event) {
  // A new language brings new labels; the control is made again with the same selection.
  if (event->type() == UiContext::changeEventType() && labels() != _labels) buildSegments();
  return QWidget::event(event);
}

QStringList QuickSelectBlock::labels() const {
  const AppLocalizations& text = UiContext::of(this)->localizations();
  return {text.uiSection(), text.boardSection(), text.piecesSection()};
}

// ---------------------------------------------------------------------------------------------

SettingsSwitch::SettingsSwitch(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  // The switch is fixed at its 46 by 26 hint, so layouts never stretch the painted track.
  setFixedSize(sizeHint());
}

void SettingsSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const AppTheme& theme = appThemeOf(this);
  const GamePalette& palette = GamePalette::of(theme);
  const bool on = isChecked();
  // The track is inset by 1 on each side and its radius is half its height, which makes a pill
  // shape: at 46 by 26 it is 44 by 24 with radius 12.
  const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
  const double radius = track.height() / 2;
  const QColor onTrack =
      theme.isLight() ? withAlpha(surfaceTone(theme), 1.0) : toQColor(palette.tab);
  painter.setPen(QPen(toQColor(palette.outline), 1));
  // Off shows a black track at 42% opacity. On uses a surface tone on light themes and the
  // palette's tab colour on dark ones.
  painter.setBrush(on ? onTrack : QColor(0, 0, 0, int(0.42 * 255)));
  painter.drawRoundedRect(track, radius, radius);
  QColor thumb = theme.isLight() ? QColor(Qt::white) : QColor::fromRgba(0xFFD7DEE6);
  // The off thumb is faded to 58% opacity.
  if (!on) thumb = withAlpha(thumb, 0.58);
  // The thumb is a circle 6 shorter than the track, leaving 3 on each side: 18 across for a
  // 24-high track.
  const double d = track.height() - 6;
  // The thumb sits at the end for "on", whatever the reading direction.
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Left to right, on puts the thumb at the right. Right to left, on puts it at the left and off
  // at the right.
  const bool atRight = on != rtl;
  // For the 44-wide track starting at 1, on (left to right) gives x = 45 - 3 - 18 = 24, and off
  // gives 4.
  const double x = atRight ? track.right() - 3 - d : track.left() + 3;
  painter.setPen(Qt::NoPen);
  painter.setBrush(thumb);
  painter.drawEllipse(QRectF(x, track.top() + 3, d, d));
}

// ---------------------------------------------------------------------------------------------

ToggleRow::ToggleRow(std::function<void(bool)> onChanged, bool showDivider, QWidget* parent)
    : QWidget(parent),
      _title(new TextBlock),
      _subtitle(new TextBlock),
      _switch(new SettingsSwitch),
      _showDivider(showDivider) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 12, 0, 12);
  row->setSpacing(12);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  texts->addWidget(_title);
  texts->addWidget(_subtitle);
  row->addLayout(texts, 1);
  row->addWidget(_switch, 0, Qt::AlignVCenter);
  // clicked fires after the button has toggled, so the row refreshes its colours first and the
  // callback gets the new state.
  connect(_switch, &QAbstractButton::clicked, this, [this, onChanged = std::move(onChanged)] {
    refresh();
    if (onChanged) onChanged(_switch->isChecked());
  });
  refresh();
}

void ToggleRow::setTexts(const QString& title, const QString& subtitle) {
  _title->setText(title);
  _subtitle->setText(subtitle);
}

void ToggleRow::setValue(bool value) {
  // Skipping an unchanged value avoids a repaint when Toggles re-applies every preference on each
  // model change. setChecked does not emit clicked, so this path never calls onChanged and never
  // writes back to the model.
  if (_switch->isChecked() == value) return;
  _switch->setChecked(value);
  refresh();
}

bool ToggleRow::value() const {
  return _switch->isChecked();
}

bool ToggleRow::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType() || event->type() == QEvent::ParentChange) {
    refresh();
  }
  return QWidget::event(event);
}

void ToggleRow::refresh() {
  const UiContext* context = UiContext::of(this);
  const AppTheme& theme = context->theme();
  _title->setTextFont(context->font(14, QFont::Medium));
  // The title shows as primary text only while the switch is on, and in the caption colour while
  // it is off.
  _title->setColor(_switch->isChecked() ? primaryTextColor(theme) : captionColor(theme));
  _subtitle->setTextFont(context->font(12));
  _subtitle->setColor(captionColor(theme));
  _switch->update();
  update();
}

void ToggleRow::paintEvent(QPaintEvent*) {
  if (!_showDivider) return;
  QPainter painter(this);
  // A 0.6-high line along the bottom edge separates this row from the next.
  painter.fillRect(QRectF(0, height() - 0.6, width(), 0.6),
                   toQColor(GamePalette::of(appThemeOf(this)).outline));
}

// ---------------------------------------------------------------------------------------------

Toggles::Toggles(AppModel& appModel, QWidget* parent) : QWidget(parent), _appModel(&appModel) {
  setObjectName(QStringLiteral("settings-toggles"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  using Setter = std::function<void(AppModel&, bool)>;
  // Each pair gives a row's object-name suffix and the setter its switch calls. The order here
  // must match the row indexes read in refresh(), where row 0 is rotation and row 5 is sound.
  const std::array<std::pair<const char*, Setter>, 6> setters{{
      {"boardRotation2P",
       [](AppModel& m, bool on) { runRecorded([&] { return m.setEnableRotation(on); }); }},
      {"showHints", [](AppModel& m, bool on) { runRecorded([&] { return m.setShowHints(on); }); }},
      {"evaluationDuringGame",
       [](AppModel& m, bool on) { runRecorded([&] { return m.setEvaluationDuringGame(on); }); }},
      {"multiThreadedEngine",
       [](AppModel& m, bool on) { runRecorded([&] { return m.setMultiThreadedEngine(on); }); }},
      {"keepScreenAwakeDuringGames",
       [](AppModel& m, bool on) {
         runRecorded([&] { return m.setKeepScreenAwakeDuringGames(on); });
       }},
      {"sound", [](AppModel& m, bool on) { m.setSoundEnabled(on); }},
  }};
  for (int i = 0; i < 6; ++i) {
    // The setters' tasks run on by themselves: the switch does not wait for the write.
    auto* row = new ToggleRow(
        [this, setter = setters[i].second](bool on) {
          if (_appModel) setter(*_appModel, on);
        },
        i < 5);
    row->setObjectName(QStringLiteral("settings-toggle-") + QLatin1String(setters[i].first));
    // The switch's name extends the row's, e.g. "settings-toggle-sound-switch".
    row->toggle()->setObjectName(row->objectName() + QStringLiteral("-switch"));
    column->addWidget(row);
    _rows.append(row);
  }
  // Every model change re-reads all six preferences, so a write started by a switch shows once the
  // model reports it.
  connect(&appModel, &AppModel::changed, this, &Toggles::refresh);
  refresh();
}

bool Toggles::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType() || event->type() == QEvent::ParentChange) {
    refresh();
  }
  return QWidget::event(event);
}

void Toggles::refresh() {
  if (!_appModel) return;
  const AppLocalizations& text = UiContext::of(this)->localizations();
  const UserPreferences& prefs = _appModel->preferences();
  // Each row gets its texts and its value together; setValue leaves rows that already match
  // untouched.
  _rows[0]->setTexts(text.boardRotation2P(), text.boardRotation2PSubtitle());
  _rows[0]->setValue(prefs.enableRotation());
  _rows[1]->setTexts(text.showHints(), text.showHintsSubtitle());
  _rows[1]->setValue(prefs.showHints());
  _rows[2]->setTexts(text.evaluationDuringGame(), text.evaluationDuringGameSubtitle());
  _rows[2]->setValue(prefs.evaluationDuringGame());
  _rows[3]->setTexts(text.multiThreadedEngine(), text.multiThreadedEngineSubtitle());
  _rows[3]->setValue(prefs.multiThreadedEngine());
  _rows[4]->setTexts(text.keepScreenAwakeDuringGames(), text.keepScreenAwakeDuringGamesSubtitle());
  _rows[4]->setValue(prefs.keepScreenAwakeDuringGames());
  _rows[5]->setTexts(text.sound(), text.soundSubtitle());
  _rows[5]->setValue(prefs.soundEnabled());
}

// ---------------------------------------------------------------------------------------------

OptionsBlock::OptionsBlock(AppModel& appModel, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("settings-options"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The language line comes first, above the switches.
  column->addWidget(new LanguagePicker(appModel));
  column->addWidget(new Toggles(appModel));
}

// ---------------------------------------------------------------------------------------------

namespace {

// The red of the button face. The label colour is derived from the same value, so it stays
// readable on it.
constexpr QRgb kResetFace = 0xFFA85A4E;

}  // namespace

ResetAllSettingsButton::ResetAllSettingsButton(bool shortLabel, std::function<void()> onReset,
                                               QWidget* parent)
    : QAbstractButton(parent), _shortLabel(shortLabel) {
  setObjectName(QStringLiteral("settings-reset-all"));
  setCursor(Qt::PointingHandCursor);
  // A null onReset is allowed: the press then does nothing.
  connect(this, &QAbstractButton::clicked, this, [onReset = std::move(onReset)] {
    if (onReset) onReset();
  });
  setText(shownLabel());
}

QString ResetAllSettingsButton::shownLabel() const {
  const AppLocalizations& text = UiContext::of(this)->localizations();
  return _shortLabel ? text.reset() : text.resetAllSettings();
}

QFont ResetAllSettingsButton::labelFont() const {
  // Phone viewports use 15 for the label; other viewports use 19.
  return UiContext::of(this)->font(isPhoneViewport(this) ? 15 : 19, QFont::DemiBold);
}

QSize ResetAllSettingsButton::sizeHint() const {
  const QFontMetricsF metrics(labelFont());
  // The face reaches 12 beyond the label at the sides, 7 above and 8 below.
  return QSize(int(std::ceil(metrics.horizontalAdvance(shownLabel()) + 24)),
               int(std::ceil(metrics.height() + 15)));
}

QSize ResetAllSettingsButton::minimumSizeHint() const {
  // Layouts may narrow the button to 40 wide; paintEvent then shrinks the label to fit.
  return QSize(40, sizeHint().height());
}

bool ResetAllSettingsButton::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType() || event->type() == QEvent::ParentChange) {
    // The label and its font depend on the language and the viewport. The text is set again, and
    // updateGeometry tells the layout that the size hint changed.
    setText(shownLabel());
    updateGeometry();
    update();
  }
  return QAbstractButton::event(event);
}

void ResetAllSettingsButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // While pressed, the whole button fades to 40% opacity.
  if (isDown()) painter.setOpacity(0.4);
  const AppTheme& theme = appThemeOf(this);
  GameFaceStyle style;
  style.faceColor = QColor::fromRgba(kResetFace);
  style.outlineColor = toQColor(GamePalette::edgeOf(ArgbColor{0xFF341410}, theme));
  style.radius = 10;
  style.depth = 2;
  style.borderWidth = 1.6;
  style.highlight = true;
  // One pixel of room on each side and two at the bottom hold the shadow.
  const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -2);
  paintBoxShadows(painter, outer, style.radius,
                  {BoxShadow{QColor::fromRgba(0x26000000), QPointF(0, 2), 4, 0}});
  // paintGameFace returns the face rectangle, and the label is centred in that rather than in the
  // whole button.
  const QRectF face = paintGameFace(painter, outer, style);

  // The label with a dark outline, shrunk when the slot is narrower than the text.
  QFont font = labelFont();
  const QString label = shownLabel();
  // The label gets 4 pixels of padding each side. The floor of 1 keeps the ratio below positive.
  const double room = std::max(1.0, face.width() - 8);
  const double natural = QFontMetricsF(font).horizontalAdvance(label);
  // For a 19-pixel font, a 200-wide label and 150 of room, the size becomes int(19 * 150 / 200) =
  // 14. It never drops below 8.
  if (natural > room) font.setPixelSize(std::max(8, int(font.pixelSize() * room / natural)));
  painter.setFont(font);
  // Each shadow copy is drawn offset behind the label, building the dark outline before the fill
  // colour goes on top.
  for (const TextShadow& shadow : outlinedLabelShadows()) {
    painter.setPen(shadow.color);
    painter.drawText(face.translated(shadow.offset), Qt::AlignCenter, label);
  }
  painter.setPen(toQColor(GamePalette::labelOn(ArgbColor{kResetFace})));
  painter.drawText(face, Qt::AlignCenter, label);
}

}  // namespace zorvathan
