#pragma once

class QLineEdit;

namespace zorvathan {

class UiContext;

// The look of a one-line text field: panel fill, outline, radius 12, the theme's text and
// placeholder colours, in the kit's font of `fontSize`.
void styleTextField(QLineEdit& field, const UiContext& ui, int fontSize);

}  // namespace zorvathan
