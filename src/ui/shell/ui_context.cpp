/*
 * Widgets find their context by walking up to the nearest ancestor carrying the property set by
 * bind(), else a static fallback. Setters act only when the value differs; notify then sends a
 * custom event to every widget under each bound root and repaints them. An application-wide event
 * filter, installed on the first bind, announces subtrees that are reparented into a different
 * context.
 */
#include "ui/shell/ui_context.h"

#include <QApplication>
#include <QLocale>
#include <cmath>

#include "l10n/localization_lookup.h"

namespace zorvathan {

namespace {

constexpr const char* kContextProperty = "zorvathanUiContext";

// Watches every widget of the application change parents: a subtree that lands under another
// context than the one it read so far is told at once.
class ContextArrivals : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::ParentAboutToChange) {
      // Records the context the widget reads before the move, for comparison after it.
      _moving = widget;
      _before = UiContext::of(widget);
    } else if (event->type() == QEvent::ParentChange) {
      // Without a matching ParentAboutToChange, the widget is taken to have read the fallback
      // before.
      UiContext* before = _moving == widget ? _before.data() : &UiContext::fallback();
      _moving = nullptr;
      // A bare widget being made has nothing yet that reads the context.
      const bool bare =
          widget->children().isEmpty() && widget->metaObject() == &QWidget::staticMetaObject;
      UiContext* now = UiContext::of(widget);
      // Only a move into a different, bound context is announced; moves within one context or out
      // to the fallback send nothing.
      if (now != before && now != &UiContext::fallback() && !bare) UiContext::announce(widget);
    }
    return false;
  }

 private:
  QPointer<QWidget> _moving;
  QPointer<UiContext> _before;
};

}  // namespace

UiContext::UiContext(QObject* parent)
    : QObject(parent),
      _theme(appThemes().front()),
      _localizations(std::make_unique<AppLocalizations>(
          lookupAppLocalizations(QLocale(QLocale::English)))) {}

UiContext::~UiContext() = default;

Qt::LayoutDirection UiContext::layoutDirection() const {
  return _localizations->textDirection();
}

UiContext* UiContext::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant bound = w->property(kContextProperty);
    if (bound.isValid()) {
      // A property holding something other than a UiContext is skipped, and the search goes on
      // upward.
      if (auto* context = qobject_cast<UiContext*>(bound.value<QObject*>())) return context;
    }
  }
  return &fallback();
}

UiContext& UiContext::fallback() {
  // Made on first use and shared by every widget outside a bound tree.
  static UiContext context;
  return context;
}

QEvent::Type UiContext::changeEventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void UiContext::announce(QWidget* root) {
  if (!root) return;
  // The widgets are collected as weak pointers before any event is sent, since a handler may
  // delete widgets in the list.
  QList<QPointer<QWidget>> widgets{root};
  for (QWidget* child : root->findChildren<QWidget*>()) widgets.append(child);
  for (const QPointer<QWidget>& widget : std::as_const(widgets)) {
    if (!widget) continue;
    QEvent event(changeEventType());
    QCoreApplication::sendEvent(widget, &event);
    widget->update();
  }
}

void UiContext::bind(QWidget* root) {
  if (!root) return;
  // Created once for the whole application and owned by it; later binds reuse it.
  static ContextArrivals* arrivals = [] {
    auto* watch = new ContextArrivals;
    watch->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
    return watch;
  }();
  Q_UNUSED(arrivals);
  root->setProperty(kContextProperty, QVariant::fromValue(static_cast<QObject*>(this)));
  root->setLayoutDirection(layoutDirection());
  _roots.append(root);
}

void UiContext::setTheme(const AppTheme& theme) {
  if (theme == _theme) return;
  _theme = theme;
  notify();
}

void UiContext::setLocalizations(const AppLocalizations& localizations) {
  if (localizations == *_localizations) return;
  *_localizations = localizations;
  // Each live root's layout direction follows the new language before any widget is told.
  for (const QPointer<QWidget>& root : std::as_const(_roots)) {
    if (root) root->setLayoutDirection(layoutDirection());
  }
  notify();
}

void UiContext::setTextScale(double scale) {
  // Rejects zero, negative and NaN scales; NaN fails the greater-than test.
  if (!(scale > 0.0) || scale == _textScale) return;
  _textScale = scale;
  notify();
}

QStringList kitFontFamilies(const QString& languageCode) {
  QStringList families{QString::fromLatin1(kKitFontFamily)};
  // Urdu only: the Arabic-script face the system picks serves Arabic fully, and the system's
  // picks for Devanagari and Bengali are these Noto faces already.
  if (languageCode == QLatin1String("ur")) families << QStringLiteral("Noto Sans Arabic");
  return families;
}

QFont UiContext::font(double pixelSize, int weight, bool scaled) const {
  QFont font;
  font.setFamilies(kitFontFamilies(_localizations->languageCode()));
  // Example: 14 px at scale 1.25 gives 17.5, which rounds to 18; the result is never below 1 px.
  font.setPixelSize(std::max(1, int(std::lround(pixelSize * (scaled ? _textScale : 1.0)))));
  font.setWeight(QFont::Weight(weight));
  return font;
}

void UiContext::notify() {
  _roots.removeAll(nullptr);
  for (const QPointer<QWidget>& root : std::as_const(_roots)) {
    // A handler may delete its siblings, so hold weak pointers.
    QList<QPointer<QWidget>> widgets{root};
    for (QWidget* child : root->findChildren<QWidget*>()) widgets.append(child);
    for (const QPointer<QWidget>& widget : std::as_const(widgets)) {
      if (!widget) continue;
      QEvent event(changeEventType());
      QCoreApplication::sendEvent(widget, &event);
      // Layouts are asked to recompute too, since a new font or scale can change size hints.
      widget->updateGeometry();
      widget->update();
    }
  }
  emit changed();
}

const AppTheme& appThemeOf(const QWidget* widget) {
  return UiContext::of(widget)->theme();
}

}  // namespace zorvathan
