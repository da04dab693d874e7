#pragma once

#include <QScrollArea>
#include <QStringList>
#include <QWidget>
#include <algorithm>

#include "ui/screens/game/styled_runs_label.h"

namespace zorvathan::testing {

// The shown labels under a widget in reading order (top to bottom, then left to right).
inline QList<StyledRunsLabel*> shownLabels(const QWidget* root) {
  QList<StyledRunsLabel*> labels;
  for (StyledRunsLabel* label : root->findChildren<StyledRunsLabel*>()) {
    if (!label->isHidden()) labels.append(label);
  }
  std::sort(labels.begin(), labels.end(), [](const QWidget* a, const QWidget* b) {
    const QPoint pa = a->mapTo(a->window(), QPoint());
    const QPoint pb = b->mapTo(b->window(), QPoint());
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
  });
  return labels;
}

inline QStringList textsOf(const QList<StyledRunsLabel*>& labels) {
  QStringList texts;
  for (const StyledRunsLabel* label : labels) texts.append(label->text());
  return texts;
}

}  // namespace zorvathan::testing
