/*
 * Styles a QLineEdit from the UI context: a style sheet sets fill, text colour, outline, radius,
 * padding and selection, and a palette entry sets the placeholder colour.
 */
#include "ui/kit/text_field.h"

#include <QLineEdit>
#include <QPalette>

#include "ui/kit/style_helpers.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

void styleTextField(QLineEdit& field, const UiContext& ui, int fontSize) {
  const AppTheme& theme = ui.theme();
  const GamePalette& palette = ui.palette();
  field.setFont(ui.font(fontSize));
  field.setStyleSheet(
      QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                     " border-radius: 12px; padding: 12px 16px; selection-background-color: %4; }")
          .arg(toQColor(palette.panel).name(QColor::HexArgb),
               primaryTextColor(theme).name(QColor::HexArgb),
               toQColor(palette.outline).name(QColor::HexArgb),
               withAlpha(iconColor(theme), 0.3).name(QColor::HexArgb)));
  // The style sheet names no placeholder colour, so it goes into a copy of the field's own
  // palette, which keeps the field's other roles.
  QPalette colours = field.palette();
  colours.setColor(QPalette::PlaceholderText, secondaryTextColor(theme));
  field.setPalette(colours);
}

}  // namespace zorvathan
