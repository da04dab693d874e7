/*
 * Joins the context's theme name, language code and text scale, separated by '|', into one string
 * that screens can compare.
 */
#include "ui/kit/ui_signature.h"

#include "l10n/app_localizations.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

QString uiSignature(const QWidget* widget) {
  const UiContext& ui = *UiContext::of(widget);
  return ui.theme().name + QLatin1Char('|') + ui.localizations().languageCode() + QLatin1Char('|') +
         QString::number(ui.textScale());
}

}  // namespace zorvathan
