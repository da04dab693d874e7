#pragma once

#include <QEvent>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "core/settings/app_themes.h"
#include "core/settings/game_palette.h"

namespace zorvathan {

class AppLocalizations;

// What every widget of a window reads to draw itself: the theme and its palette, the language
// and its text direction, and the text scale. The application root owns one, binds it to its
// top widget and feeds it from AppModel; widgets find it with UiContext::of(this).
//
// A change emits changed(), sends the event changeEventType() to every widget under the bound
// roots (so widgets can refresh cached fonts or texts) and repaints them. A widget made outside
// the window (without a parent, or under one not yet in the window) reads the fallback; the
// moment it is put under a bound root it and everything under it get the same event, before
// they are first laid out, so they read the window's context and size.
class UiContext : public QObject {
  Q_OBJECT

 public:
  explicit UiContext(QObject* parent = nullptr);
  ~UiContext() override;

  // The context bound to the nearest ancestor of the widget (the widget included); outside any
  // bound tree (a preview, a lone test widget) a shared fallback with the first theme ("Ocean"),
  // English and a text scale of 1.
  static UiContext* of(const QWidget* widget);
  static UiContext& fallback();
  static QEvent::Type changeEventType();
  // Sends changeEventType() to the widget and everything under it. Moving a subtree under a
  // bound root does this by itself.
  static void announce(QWidget* root);

  // The widget and everything under it resolve to this context; the root's layout direction
  // follows the language from now on.
  void bind(QWidget* root);

  const AppTheme& theme() const { return _theme; }
  void setTheme(const AppTheme& theme);
  const GamePalette& palette() const { return GamePalette::of(_theme); }
  bool isLight() const { return _theme.isLight(); }

  const AppLocalizations& localizations() const { return *_localizations; }
  void setLocalizations(const AppLocalizations& localizations);
  Qt::LayoutDirection layoutDirection() const;

  // The factor by which the user's text size enlarges text of size 1.
  double textScale() const { return _textScale; }
  void setTextScale(double scale);

  // The kit's text face ("Montserrat") at a size in logical pixels, enlarged by the text scale
  // unless `scaled` is false.
  QFont font(double pixelSize, int weight = QFont::Normal, bool scaled = true) const;

 signals:
  void changed();

 private:
  void notify();

  AppTheme _theme;
  // Held through a pointer so that this header, which most widgets include, does not bring
  // in the generated catalogue: a new text then recompiles only the files that show texts.
  std::unique_ptr<AppLocalizations> _localizations;
  double _textScale = 1.0;
  QList<QPointer<QWidget>> _roots;
};

// The current theme at the widget's place (the fallback's "Ocean" outside a bound tree).
const AppTheme& appThemeOf(const QWidget* widget);

// The family every text of the kit asks for; it falls back to the system face until the font
// files are installed.
inline constexpr const char* kKitFontFamily = "Montserrat";

// The kit's family, followed for Urdu by an Arabic-script face with every Urdu letter: the
// system's pick for Arabic script lacks some, such as heh goal, which then show as empty boxes.
QStringList kitFontFamilies(const QString& languageCode);

}  // namespace zorvathan
