#pragma once

#include <QString>
#include <QWidget>

#include "ui/shell/ui_context.h"

namespace zorvathan {

// What a screen's built texts and colours depend on: theme, language and text scale. Screens
// that rebuild on a context change compare it, so that the announcement of their own new
// content does not make them build again.
inline QString uiSignature(const QWidget* widget) {
  const UiContext& ui = *UiContext::of(widget);
  return ui.theme().name + QLatin1Char('|') + ui.localizations().languageCode() + QLatin1Char('|') +
         QString::number(ui.textScale());
}

}  // namespace zorvathan
