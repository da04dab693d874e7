#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QSvgRenderer;

namespace zorvathan {

// A finished icon: SVG text with its colours filled in, the size it is drawn at and, for the
// icons that tests and automation find, its key. `tint`, when set, recolours every painted
// pixel (the icon drawn from a piece picture).
struct IconSvg {
  QString text;
  double size = 24;
  QString key;
  std::optional<QColor> tint;
};

// Builds an icon of a colour and size; the playback tiles receive their icons this way.
using IconBuilder = IconSvg (*)(const QColor& color, double size);

// Draws an icon (or a short text) in a square of its size. In a badge it is painted as a white
// mask, so that only its per-pixel alpha remains.
class IconView : public QWidget {
  Q_OBJECT

 public:
  explicit IconView(const IconSvg& icon, QWidget* parent = nullptr);
  // A text glyph drawn centred in a square of `size`.
  IconView(const QString& text, const QFont& font, const QColor& color, double size,
           QWidget* parent = nullptr);
  ~IconView() override;

  double iconSize() const { return _size; }
  const QString& svgText() const { return _icon.text; }
  void setMask(std::optional<QColor> mask);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void paintContent(QPainter& painter, const QRectF& box);

  IconSvg _icon;
  double _size;
  QString _text;
  QFont _font;
  QColor _textColor;
  std::optional<QColor> _mask;
  std::unique_ptr<QSvgRenderer> _renderer;
};

// A small coloured medallion with a bevel and a gloss, holding one icon drawn in white.
class StyledIconBadge : public QWidget {
  Q_OBJECT

 public:
  // Takes ownership of `icon`.
  StyledIconBadge(const QColor& badgeColor, double size, IconView* icon, QWidget* parent = nullptr);

  const QColor& badgeColor() const { return _badgeColor; }
  double badgeSize() const { return _size; }
  IconView* icon() const { return _icon; }
  // Inset of the inner disc: 2 for badges of 30 or more, else 1.6.
  static double insetFor(double size);
  // Colour of the outer rim on a light or dark theme.
  static QColor rimColor(const QColor& badgeColor, bool lightTheme);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QColor _badgeColor;
  double _size;
  IconView* _icon;
};

// The application's own icons, drawn as SVG text whose colours are filled in per call.
class AppIcons {
 public:
  AppIcons() = delete;

  static IconSvg network(const QColor& color, double size);
  static IconSvg zorvathan(const QColor& color, double size);
  static IconSvg classic(const QColor& color, double size);
  static IconSvg search(const QColor& color);
  static IconSvg lock(const QColor& color);
  static IconSvg check(const QColor& color);
  static IconSvg wait(const QColor& color);
  static IconSvg phone(const QColor& color, double size);
  static IconSvg monitor(const QColor& color, double size);
  static IconSvg savedGames(const QColor& color);
  static IconSvg savedGameDelete();
  static IconSvg savedGameEdit();
  static IconSvg shareGame(const QColor& linkColor, const QColor& mainColor, double size,
                           double strokeScale = 1);
  static IconSvg contributors(const QColor& color);
  static IconSvg notices(const QColor& color);
  static IconSvg privacy(const QColor& color);
  static IconSvg rate(const QColor& color);
  static IconSvg website(const QColor& color);
  static IconSvg exit(const QColor& color, const QColor& fillColor, const QColor& mutedColor,
                      double size, double strokeScale = 1);
  static IconSvg navFirst(const QColor& color, double size = 24);
  static IconSvg navPrevious(const QColor& color, double size = 24);
  static IconSvg navNext(const QColor& color, double size = 24);
  static IconSvg navLast(const QColor& color, double size = 24);
  static IconSvg hint(const QColor& color, double size = 24);
  static IconSvg threat(const QColor& color, double size = 24);
  static IconSvg pause(const QColor& color, double size = 24);
  static IconSvg play(const QColor& color, double size = 24);
  static IconSvg lockIn(const QColor& color);
  static IconSvg about(const QColor& color);
  static IconSvg games(const QColor& color);
  static IconSvg winRate(const QColor& color);
  static IconSvg clear(const QColor& color, double size, double strokeScale = 1);
  static IconSvg reset(const QColor& color, double size, double strokeScale = 1);
  static IconSvg setupPresetAdd(const QColor& plusColor, const QColor& ringColor, double size);
  static IconSvg openFolder(const QColor& fillColor, const QColor& strokeColor,
                            const QColor& softStrokeColor, double size);
  static IconSvg settings(const QColor& color, double size, double strokeScale = 1);
  static IconSvg docs(const QColor& color, double size, double strokeScale = 1);

  static StyledIconBadge* styledOnline(double iconSize, double badgeSize);
  static StyledIconBadge* styledNetwork(double iconSize, double badgeSize);
  static StyledIconBadge* styledZorvathan(double iconSize, double badgeSize);
  static StyledIconBadge* styledClassic(double iconSize, double badgeSize);
  static StyledIconBadge* styledSavedGames();
  static StyledIconBadge* styledPaste();
  static StyledIconBadge* styledMistakes();
  static StyledIconBadge* styledGuest();
  static StyledIconBadge* styledHost();
  static StyledIconBadge* styledCopy();
  static StyledIconBadge* styledSavedGameDelete();
  static StyledIconBadge* styledSavedGameEdit();
  static StyledIconBadge* styledShareGame(double iconSize, double badgeSize);
  static StyledIconBadge* styledContributors();
  static StyledIconBadge* styledNotices();
  static StyledIconBadge* styledPrivacy();
  static StyledIconBadge* styledRate();
  static StyledIconBadge* styledWebsite();
  static StyledIconBadge* styledExit(double iconSize, double badgeSize);
  static StyledIconBadge* styledLockIn();
  static StyledIconBadge* styledAbout();
  static StyledIconBadge* styledGames(double size = 30);
  static StyledIconBadge* styledWinRate();
  static StyledIconBadge* styledClear(double iconSize, double badgeSize);
  static StyledIconBadge* styledReset(double iconSize, double badgeSize);
  static StyledIconBadge* styledEditorContinue(double iconSize, double badgeSize);
  static StyledIconBadge* styledEditorStart(double iconSize, double badgeSize);
  static StyledIconBadge* styledEditorErase(double iconSize, double badgeSize);
  static StyledIconBadge* styledSetupPresetAdd(double iconSize, double badgeSize);
  static StyledIconBadge* styledOpenFolder(double iconSize, double badgeSize);
  static StyledIconBadge* styledSettings();
  static StyledIconBadge* styledDocs();

  // "rgba(R, G, B, A)" with A the shortest decimal that reads back as `alpha`.
  static QString toHtmlColor(const QColor& color, double alpha);
  static QString toHtmlColor(const QColor& color);
  // The alpha fraction the caller gave the colour (QColor keeps it in 16 bits).
  static double alphaOf(const QColor& color);
  // Widens strokes by `strokeScale` and raises fixed opacities halfway to 1; 1 changes nothing.
  static QString thickenStrokes(const QString& svg, double strokeScale);
  // Fills the placeholder tokens (whole attribute values) with their colour texts.
  static QString fillColors(const QString& svg, const QHash<QString, QString>& colors);
  // Qt's SVG renderer draws nothing for rgba() and #RRGGBBAA colours: rewrites them to a hex
  // colour and multiplies their alpha into the element's fill-opacity or stroke-opacity.
  static QString toRendererColors(const QString& svg);
};

}  // namespace zorvathan
