#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QWidget>

namespace zorvathan {

class AppModel;

// A user who finished the tutorial and has not yet seen this version's news.
bool shouldShowWhatsNew(const AppModel& model);

// Shows the news once: the version is marked as seen before the dialog opens, so closing the
// application meanwhile does not bring it back. Ends when the dialog is closed, or at once.
QCoro::Task<> maybeShowWhatsNewDialog(QWidget* context);

}  // namespace zorvathan
