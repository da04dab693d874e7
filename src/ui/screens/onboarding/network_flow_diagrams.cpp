/*
 * Builds two onboarding walkthroughs, LAN and online, that mock the screens a host or guest sees,
 * without touching the network. lanFlowSteps and onlineFlowSteps turn the localized texts into a
 * list of NetworkFlowStep records for one role. NetworkFlowDiagram keeps the role and the current
 * step index, and rebuilds its content from those records whenever either changes. buildContent
 * lays out the role picker, the StepBars, the caption and a card of mock widgets (MockBanner,
 * MiniBoard, mock buttons). Back/Next and the role buttons feed back into go and setRole.
 */
#include "ui/screens/onboarding/network_flow_diagrams.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "l10n/app_localizations.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/notification_banner.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/screens/onboarding/onboarding_kit.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// Roles are told apart only by equality with this string; any other role, including an empty one,
// takes the guest branch of both step builders.
const QString kHost = QStringLiteral("host");
const QString kEmDash = QStringLiteral(" — ");

// Prefixes the step text with the localized "step n of m" phrase, so the numbers passed here must
// match the step's place in the list that is returned.
QString stepCaption(const AppLocalizations& t, int number, int count, const QString& text) {
  return t.onboardingStepOfCount(number, count) + kEmDash + text;
}

// Renders a label and its value as one "label: value" info line.
QString joined(const QString& a, const QString& b) {
  return a + QStringLiteral(": ") + b;
}

// Three lines for the hidden-setup mock: the side (white for player1, black otherwise), a fixed
// full budget line, and the privacy note.
QStringList setupLines(const AppLocalizations& t, Player side) {
  return {joined(t.side(), side == Player::player1 ? t.white() : t.black()),
          t.onboardingSetupStepBudget() + QStringLiteral(": 39/39"), t.lanPrivateUntilReveal()};
}

// Maps the icon keys used in NetworkFlowStep to icons; an unknown key gives an empty IconSvg,
// which MockBanner skips.
IconSvg iconFor(const QString& key, const QColor& colour) {
  if (key == QStringLiteral("monitor")) return AppIcons::monitor(colour, 16);
  if (key == QStringLiteral("phone")) return AppIcons::phone(colour, 16);
  if (key == QStringLiteral("wait")) return AppIcons::wait(colour);
  if (key == QStringLiteral("check")) return AppIcons::check(colour);
  if (key == QStringLiteral("lock")) return AppIcons::lock(colour);
  if (key == QStringLiteral("search")) return AppIcons::search(colour);
  if (key == QStringLiteral("network")) return AppIcons::network(colour, 16);
  return IconSvg{};
}

// The 39-point sample army on the own half, in the side's colours.
class MiniBoard : public FramedLessonBoard {
 public:
  // Pinning the direction explicitly keeps the board from inheriting a right-to-left direction
  // from its parent.
  MiniBoard(Player side, QString name) : FramedLessonBoard(name, 0, 300), _side(side) {
    setLayoutDirection(Qt::LeftToRight);
  }
  Player side() const { return _side; }

 private:
  void paintBoard(QPainter& painter, const QRectF& board) override {
    // Tints rows 4 to 7, the own half, and leaves rows 0 to 3 as plain squares.
    paintOnboardingBoard(painter, board, [](int row, int) -> std::optional<QColor> {
      if (row >= 4) return QColor::fromRgba(0x404B96E6);
      return std::nullopt;
    });
    using T = ChessPieceType;
    // Each cell is an eighth of the board width, so a 320-wide board gives 40-pixel cells and
    // pieces drawn 34 pixels wide at scale 0.85.
    const double cell = board.width() / 8.0;
    const QString pieceTheme = lessonPieceTheme(this);
    const auto put = [&](int row, int col, T type) {
      paintLessonPiece(painter, QRectF(board.left() + col * cell, board.top() + row * cell, cell, cell),
                       0.85, pieceTheme, type, _side);
    };
    // Places 4 pawns on row 4, 16 on rows 5 and 6, and on row 7 five pawns plus the archbishop,
    // king and chancellor: 28 pieces in all.
    for (int col = 2; col <= 5; ++col) put(4, col, T::pawn);
    for (int row : {5, 6}) {
      for (int col = 0; col < 8; ++col) put(row, col, T::pawn);
    }
    const T back[8] = {T::pawn, T::pawn, T::pawn, T::archbishop, T::king, T::chancellor, T::pawn,
                       T::pawn};
    for (int col = 0; col < 8; ++col) put(7, col, back[col]);
  }

  Player _side;
};

// The step bars: the current one in the accent, earlier ones dimmed, later ones faint.
class StepBars : public QWidget {
 public:
  StepBars(int count, int current) : _count(count), _current(current) { setFixedHeight(4); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = UiContext::of(this)->theme();
    const QColor accent = toQColor(theme.accent);
    // Six pixels separate the bars, so bar width is (width − 6·(count−1)) / count; at width 300
    // and 3 steps each bar is 96 wide.
    const double bar = (width() - 6.0 * (_count - 1)) / _count;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < _count; ++i) {
      // Starts from the faint colour, then overrides it for the current bar or for earlier bars;
      // the two conditions never both hold.
      QColor colour = withAlpha(primaryTextColor(theme), 0.1);
      if (i == _current) colour = accent;
      if (i < _current) colour = withAlpha(accent, 0.6);
      // In right-to-left the bars are mirrored: at width 300 and 3 steps, bar 0 starts at 204, bar
      // 1 at 102 and bar 2 at 0.
      const double x = rtl ? width() - (i + 1) * bar - i * 6.0 : i * (bar + 6.0);
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      painter.drawRoundedRect(QRectF(x, 0, bar, 4), 2, 2);
    }
  }

 private:
  int _count;
  int _current;
};

// The banner: the step icon and title (and body) on the banners' gold gradient.
class MockBanner : public QWidget {
 public:
  MockBanner(const QString& icon, const QString& title, const QString& body)
      : _icon(icon), _title(title), _body(body) {
    setSizePolicy(heightFollowsWidthPolicy());
  }
  bool hasHeightForWidth() const override { return true; }
  // Measures with the same geometry paintEvent uses: text 52 pixels narrower than the widget (40
  // leading for the icon, 12 trailing), 4 between title and body, and 12 above and below.
  int heightForWidth(int width) const override {
    const UiContext& ui = *UiContext::of(this);
    const int text = width - 52;
    double h = QFontMetricsF(ui.font(14, QFont::Bold))
                   .boundingRect(QRectF(0, 0, text, 1000), Qt::TextWordWrap, _title)
                   .height();
    if (!_body.isEmpty()) {
      h += 4 + QFontMetricsF(ui.font(13))
                   .boundingRect(QRectF(0, 0, text, 1000), Qt::TextWordWrap, _body)
                   .height();
    }
    return int(std::ceil(h + 24));
  }
  // Uses a nominal width of 400 for the preferred size, so the hinted height is the wrapped height
  // at that width.
  QSize sizeHint() const override { return {400, heightForWidth(400)}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const UiContext& ui = *UiContext::of(this);
    const NotificationBannerColors colours = NotificationBannerColors::of(ui.theme());
    // Insetting by half a pixel keeps the 1-pixel border on pixel centres and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(bannerGradient(box, colours.background));
    painter.setPen(QPen(colours.border, 1));
    painter.drawRoundedRect(box, 12, 12);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const IconSvg icon = iconFor(_icon, colours.icon);
    if (!icon.text.isEmpty()) {
      QSvgRenderer renderer(AppIcons::toRendererColors(icon.text).toUtf8());
      // The 16-pixel icon sits 14 pixels in from the leading edge, 30 from the right edge in
      // right-to-left.
      renderer.render(&painter, QRectF(rtl ? width() - 30 : 14, 14, 16, 16));
    }
    const QRectF text = rtl ? QRectF(12, 12, width() - 52, height() - 24)
                            : QRectF(40, 12, width() - 52, height() - 24);
    const int align = Qt::TextWordWrap | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    painter.setFont(ui.font(14, QFont::Bold));
    painter.setPen(colours.title);
    // The wrapped title's measured height sets where the body starts, matching the spacing that
    // heightForWidth reserved.
    const QRectF titleBox = painter.boundingRect(text, align, _title);
    painter.drawText(text, align, _title);
    if (_body.isEmpty()) return;
    painter.setFont(ui.font(13));
    painter.setPen(colours.body);
    painter.drawText(text.adjusted(0, titleBox.height() + 4, 0, 0), align, _body);
  }

 private:
  QString _icon;
  QString _title;
  QString _body;
};

// Creates an unparented TextBlock with the given font and colour; it is owned by whichever
// layout's widget it is added to.
TextBlock* line(const QString& text, const QFont& font, const QColor& colour) {
  auto* block = new TextBlock(text);
  block->setTextFont(font);
  block->setColor(colour);
  return block;
}

}  // namespace

// Host gets three steps (waiting, connected, hidden setup) and guest four (search, find,
// connected, setup); captions number them to match.
std::vector<NetworkFlowStep> lanFlowSteps(const AppLocalizations& t, const QString& role) {
  std::vector<NetworkFlowStep> steps;
  if (role == kHost) {
    NetworkFlowStep waiting;
    waiting.icon = QStringLiteral("wait");
    waiting.bannerTitle = t.lanWaitingForPlayer();
    waiting.bannerBody = t.lanHostingHelper();
    waiting.cardTitle = t.lanHostSetup();
    waiting.infoLines = {joined(t.lanHostName(), t.playerLabel()),
                         joined(t.lanGuest(), t.lanWaitingForPlayer() + QStringLiteral("…"))};
    waiting.boxTitle = t.lanWaitingForPlayer();
    waiting.boxBody = t.lanHostWaitingBody();
    waiting.actions = {t.lanCreateGame(), t.lanJoinGame()};
    waiting.highlighted = 0;
    waiting.caption = stepCaption(t, 1, 3, t.lanCreateGame());
    NetworkFlowStep connected;
    connected.icon = QStringLiteral("check");
    connected.bannerTitle = t.lanConnected();
    connected.bannerBody = t.lanHostConnectedHelper();
    connected.cardTitle = t.lanHostSetup();
    connected.infoLines = {joined(t.lanHostName(), t.playerLabel()), joined(t.lanGuest(), t.lanGuest())};
    connected.boxTitle = t.lanPlayerConnected();
    connected.boxBody = t.lanHostConnectedBody();
    connected.actions = {t.lanStartStandardMatch(), t.lanStartHiddenCustomSetup(), t.mainMenu()};
    connected.highlighted = 1;
    connected.caption = stepCaption(t, 2, 3, t.lanGuest() + QStringLiteral(" ") + t.lanConnected());
    NetworkFlowStep setup;
    setup.icon = QStringLiteral("lock");
    setup.bannerTitle = t.lanHiddenSetup();
    setup.bannerBody = t.lanHostHiddenSetupHelper();
    setup.cardTitle = t.lanWhiteHiddenSetup();
    setup.infoLines = setupLines(t, Player::player1);
    setup.boxTitle = t.howToPlay();
    setup.boxBody = t.onboardingLanBody();
    setup.actions = {t.setupReady(), t.mainMenu()};
    setup.highlighted = 0;
    setup.caption = stepCaption(t, 3, 3, t.lanLocked());
    setup.showBoard = true;
    setup.boardSide = Player::player1;
    steps = {waiting, connected, setup};
  } else {
    NetworkFlowStep search;
    search.icon = QStringLiteral("search");
    search.bannerTitle = t.lanSearchingNetwork();
    search.bannerBody = t.lanDiscoveringHelper();
    search.cardTitle = t.lanJoinGame();
    search.infoLines = {joined(t.lanYourName(), t.lanGuest())};
    search.boxTitle = t.lanJoinGame();
    search.boxBody = t.lanSearchingForGames();
    search.actions = {t.lanCreateGame(), t.lanJoinGame()};
    search.highlighted = 1;
    search.caption = stepCaption(t, 1, 4, t.lanJoinGame());
    // Starts as a copy of the search step and changes only the buttons, highlight and caption, so
    // the mocked screen stays the same.
    NetworkFlowStep find = search;
    find.actions = {t.lanSearchAgain()};
    find.highlighted = 0;
    find.caption = stepCaption(t, 2, 4, t.lanFindHost());
    // Has no actions and keeps highlighted at −1, so this mock shows no buttons.
    NetworkFlowStep connected;
    connected.icon = QStringLiteral("check");
    connected.bannerTitle = t.lanConnected();
    connected.bannerBody = t.lanGuestConnectedHelper();
    connected.cardTitle = t.lanJoinGame();
    connected.infoLines = {joined(t.lanYourName(), t.lanGuest())};
    connected.boxTitle = t.lanJoinGame();
    connected.boxBody = t.lanConnectedBody();
    connected.caption = stepCaption(t, 3, 4, t.lanWaitingForPlayer());
    NetworkFlowStep setup;
    setup.icon = QStringLiteral("lock");
    setup.bannerTitle = t.lanHiddenSetup();
    setup.bannerBody = t.lanGuestHiddenSetupHelper();
    setup.cardTitle = t.lanBlackHiddenSetup();
    setup.infoLines = setupLines(t, Player::player2);
    setup.boxTitle = t.howToPlay();
    setup.boxBody = t.onboardingLanBody();
    setup.actions = {t.setupReady(), t.mainMenu()};
    setup.highlighted = 0;
    setup.caption = stepCaption(t, 4, 4, t.lanLocked());
    setup.showBoard = true;
    setup.boardSide = Player::player2;
    steps = {search, find, connected, setup};
  }
  return steps;
}

// The lobby and setup steps are shared and come last; only their numbers shift, so they are 3 and
// 4 of 4 for host and 2 and 3 of 3 for guest.
std::vector<NetworkFlowStep> onlineFlowSteps(const AppLocalizations& t, const QString& role) {
  const bool host = role == kHost;
  const int count = host ? 4 : 3;
  NetworkFlowStep lobby;
  lobby.icon = QStringLiteral("check");
  lobby.bannerTitle = t.onlineLobbyGameLobby();
  lobby.infoLines = {joined(t.onlineLobbyYou(), t.onlineLobbyNoSetup()),
                     joined(t.onlineLobbyOpponent(), t.onlineLobbyNoSetup())};
  lobby.boxTitle = t.onlineLobbyStatusSetupNeeded();
  lobby.boxBody = t.onlineLobbyStatusSetupNeededBody();
  lobby.actions = {t.onlineLobbySetupArmy(), t.mainMenu()};
  lobby.highlighted = 0;
  lobby.caption = stepCaption(t, host ? 3 : 2, count, t.onlineLobbyGameLobby());
  NetworkFlowStep setup;
  setup.icon = QStringLiteral("lock");
  setup.bannerTitle = t.lanHiddenSetup();
  setup.infoLines = setupLines(t, host ? Player::player1 : Player::player2);
  setup.actions = {t.setupReady(), t.mainMenu()};
  setup.highlighted = 0;
  setup.caption = stepCaption(t, host ? 4 : 3, count, t.setupReady());
  setup.showBoard = true;
  setup.boardSide = host ? Player::player1 : Player::player2;
  if (host) {
    NetworkFlowStep start;
    start.icon = QStringLiteral("network");
    start.bannerTitle = t.onlineLobbyPlayWithFriend();
    start.boxTitle = t.onlineLobbyPlayWithFriend();
    start.boxBody = t.onboardingModeOnlineDetails();
    start.actions = {t.onlineLobbyNewGame(), t.onlineLobbyJoinWithCode()};
    start.highlighted = 0;
    start.caption = stepCaption(t, 1, 4, t.onlineLobbyNewGame());
    // Leaves highlighted at −1, so its single button is drawn as not the one to press.
    NetworkFlowStep waiting;
    waiting.icon = QStringLiteral("wait");
    waiting.bannerTitle = t.onlineLobbyWaitingForOpponent();
    waiting.boxTitle = t.onlineLobbyWaitingHintTitle();
    waiting.boxBody = t.onlineLobbyWaitingHintBody();
    waiting.showRoomCode = true;
    waiting.roomCodeLabel = t.onlineLobbyRoomCode();
    waiting.roomCodeCaption = t.onlineLobbyCopyCode();
    waiting.actions = {t.mainMenu()};
    waiting.caption = stepCaption(t, 2, 4, t.onlineLobbyRoomCode());
    return {start, waiting, lobby, setup};
  }
  NetworkFlowStep join;
  join.icon = QStringLiteral("network");
  join.bannerTitle = t.onlineLobbyJoinGame();
  join.showRoomCode = true;
  join.roomCodeLabel = t.onlineLobbyRoomCode();
  join.roomCodeCaption = t.onlineLobbyPasteCode();
  join.actions = {t.onlineLobbyJoinRoom(), t.back()};
  join.highlighted = 0;
  join.caption = stepCaption(t, 1, 3, t.onlineLobbyJoinWithCode());
  return {join, lobby, setup};
}

// The single row that holds the content is attached to the base layout, which is cast to
// QVBoxLayout, before the first rebuild().
NetworkFlowDiagram::NetworkFlowDiagram(Kind kind, QWidget* parent)
    : LessonDiagram(kind == Kind::lan ? QStringLiteral("lan-flow-diagram")
                                      : QStringLiteral("online-flow-diagram"),
                    Arrangement::single, parent),
      _kind(kind),
      _row(new QHBoxLayout) {
  _row->setSpacing(0);
  // This stretch stays after the content, because placeContent inserts the content at index 0.
  _row->addStretch(0);
  static_cast<QVBoxLayout*>(layout())->addLayout(_row);
  rebuild();
}

// Built fresh from the current localizations on each call, so texts follow a language change;
// stepCount builds the whole list just to count it.
std::vector<NetworkFlowStep> NetworkFlowDiagram::_steps() const {
  const AppLocalizations& text = UiContext::of(this)->localizations();
  return _kind == Kind::lan ? lanFlowSteps(text, _role) : onlineFlowSteps(text, _role);
}

int NetworkFlowDiagram::stepCount() const {
  return int(_steps().size());
}

void NetworkFlowDiagram::setRole(const QString& role) {
  _role = role;
  // Resetting is needed because roles differ in length: index 3 on the online host's four steps
  // would be out of range for the guest's three.
  _stepIndex = 0;
  rebuild();
}

void NetworkFlowDiagram::go(int index) {
  // Out-of-range indexes leave the step and the content unchanged.
  if (index < 0 || index >= stepCount()) return;
  _stepIndex = index;
  rebuild();
}

void NetworkFlowDiagram::buildContent(QVBoxLayout* column) {
  const UiContext& ui = *UiContext::of(this);
  const AppLocalizations& t = ui.localizations();
  const AppTheme& theme = ui.theme();
  const std::vector<NetworkFlowStep> steps = _steps();
  // Indexing without a check relies on setRole and go keeping _stepIndex inside the current role's
  // steps.
  const NetworkFlowStep& step = steps[std::size_t(_stepIndex)];
  column->parentWidget()->setMaximumWidth(720);
  column->setSpacing(12);

  auto* roles = new QHBoxLayout;
  roles->setSpacing(10);
  // Each entry pairs a role value with its label and icon key; the key only picks between the
  // monitor and phone icons below.
  for (const auto& [role, label, iconKey] :
       {std::tuple{kHost, t.lanHost(), QStringLiteral("monitor")},
        std::tuple{QStringLiteral("guest"), t.lanGuest(), QStringLiteral("phone")}}) {
    const bool selected = role == _role;
    const QColor colour = onboardingChoiceLabelColor(this, selected);
    auto* face = new QWidget;
    auto* faceColumn = new QVBoxLayout(face);
    faceColumn->setContentsMargins(0, 0, 0, 0);
    faceColumn->setSpacing(4);
    IconSvg svg = iconKey == QStringLiteral("monitor") ? AppIcons::monitor(colour, 32)
                                                       : AppIcons::phone(colour, 32);
    faceColumn->addWidget(new IconView(svg), 0, Qt::AlignHCenter);
    TextBlock* name = onboardingChoiceLabel(label, selected, 14, this);
    name->setAlignment(Qt::AlignCenter);
    faceColumn->addWidget(name);
    // Copied so that each button's callback keeps its own role after the loop moves on.
    const QString chosen = role;
    auto* button = new OnboardingChoiceFace(face, selected, 12, QMargins(10, 10, 10, 10),
                                            [this, chosen] { setRole(chosen); });
    button->setObjectName(objectName() + QStringLiteral("-role-") + role);
    roles->addWidget(button, 1);
  }
  column->addLayout(roles);
  column->addWidget(new StepBars(int(steps.size()), _stepIndex));
  auto* caption = line(step.caption, ui.font(12, QFont::DemiBold),
                       withAlpha(secondaryTextColor(theme), 0.8));
  caption->setObjectName(QStringLiteral("network-flow-caption"));
  column->addWidget(caption);

  auto* card = new LessonTintPanel(true);
  auto* body = new QVBoxLayout(card);
  body->setContentsMargins(12, 12, 12, 12);
  body->setSpacing(12);
  body->addWidget(new MockBanner(step.icon, step.bannerTitle, step.bannerBody));
  // Each part of the card appears only when its text or flag is set, so steps leave sections out
  // by leaving them empty.
  if (!step.cardTitle.isEmpty()) {
    body->addWidget(line(step.cardTitle, ui.font(16, QFont::Bold), primaryTextColor(theme)));
  }
  // The inner box appears for info lines or a box title; a box body alone does not create it.
  if (!step.infoLines.isEmpty() || !step.boxTitle.isEmpty()) {
    auto* box = new LessonTintPanel;
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(12, 10, 12, 10);
    boxColumn->setSpacing(6);
    for (const QString& info : step.infoLines) {
      boxColumn->addWidget(line(info, ui.font(13), primaryTextColor(theme)));
    }
    if (!step.boxTitle.isEmpty()) {
      boxColumn->addWidget(line(step.boxTitle, ui.font(13, QFont::DemiBold), primaryTextColor(theme)));
    }
    if (!step.boxBody.isEmpty()) {
      boxColumn->addWidget(line(step.boxBody, ui.font(13), secondaryTextColor(theme)));
    }
    body->addWidget(box);
  }
  if (step.showRoomCode) {
    auto* code = new QWidget;
    auto* codeColumn = new QVBoxLayout(code);
    codeColumn->setContentsMargins(0, 0, 0, 0);
    codeColumn->setSpacing(4);
    codeColumn->addWidget(line(step.roomCodeLabel.toUpper(), ui.font(11, QFont::Bold),
                               secondaryTextColor(theme)));
    QFont big = ui.font(28, QFont::Bold);
    big.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    // A fixed sample code pinned to left-to-right so its letters and digits keep their order in
    // right-to-left locales.
    auto* sample = line(QStringLiteral("ABC123"), big, primaryTextColor(theme));
    sample->setLayoutDirection(Qt::LeftToRight);
    codeColumn->addWidget(sample);
    if (!step.roomCodeCaption.isEmpty()) {
      codeColumn->addWidget(line(step.roomCodeCaption, ui.font(12), toQColor(theme.accent)));
    }
    body->addWidget(code);
  }
  if (step.showBoard) {
    body->addWidget(new MiniBoard(step.boardSide, _kind == Kind::lan
                                                      ? QStringLiteral("lan-flow-mini-board")
                                                      : QStringLiteral("online-flow-mini-board")));
  }
  for (int i = 0; i < int(step.actions.size()); ++i) {
    // The LAN mock shows only the button to press; the online one shows all and marks it.
    if (_kind == Kind::lan && step.highlighted >= 0 && i != step.highlighted) continue;
    // Only the highlighted action is drawn enabled, so online steps show the other buttons dimmed.
    auto* mock = new OnboardingMockButton(step.actions[i], i == step.highlighted);
    mock->setObjectName(QStringLiteral("network-flow-action"));
    body->addWidget(mock);
  }
  column->addWidget(card);

  auto* nav = new QHBoxLayout;
  nav->setSpacing(10);
  if (_stepIndex > 0) {
    // The callbacks read _stepIndex when clicked rather than capturing it, and Back appears only
    // after the first step, Next only before the last.
    nav->addWidget(makeOnboardingNavButton(t.back(), [this] { go(_stepIndex - 1); }, false), 1);
  }
  if (_stepIndex + 1 < int(steps.size())) {
    nav->addWidget(makeOnboardingNavButton(
                       t.onboardingNextStep(), [this] { go(_stepIndex + 1); }, true),
                   1);
  }
  column->addLayout(nav);
}

void NetworkFlowDiagram::placeContent(QWidget* content) {
  // Up to 720 wide at the leading side. Not through an alignment: an aligned widget is laid
  // out at its preferred width while its height is asked for the full one, so wrapped lines
  // would not fit.
  _row->insertWidget(0, content, 1);
}

}  // namespace zorvathan
