/*
 * Each request hands the refresh to _once, which schedules it against this object; every run bumps
 * the count runs() reports.
 */
#include "ui/shell/model_refresh.h"

#include <utility>

namespace zorvathan {

ModelRefresh::ModelRefresh(QObject* owner, std::function<void()> refresh)
    : QObject(owner), _refresh(std::move(refresh)) {}

void ModelRefresh::request() {
  _once.schedule(this, [this] {
    ++_runs;
    _refresh();
  });
}

}  // namespace zorvathan
