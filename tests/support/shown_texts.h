#pragma once

#include <QStringList>

class QWidget;

namespace zorvathan::testing {

// Every text the widget and what is visible under it put before the user: the texts painted
// when it is drawn (each run of text as the painter gets it, so a wrapped text comes in its
// lines), and the accessible names, tooltips and placeholders of the visible widgets.
QStringList shownTexts(QWidget* scope);

}  // namespace zorvathan::testing
