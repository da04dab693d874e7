#pragma once

#include <QString>
#include <QWidget>

namespace zorvathan {

// What a screen's built texts and colours depend on: theme, language and text scale. Screens
// that rebuild on a context change compare it, so that the announcement of their own new
// content does not make them build again.
QString uiSignature(const QWidget* widget);

}  // namespace zorvathan
