#pragma once

#include <QObject>
#include <functional>

#include "ui/shell/after_frame.h"

namespace zorvathan {

// Runs a view's refresh once after the frame, however many of the signals it follows fired: one
// change of the model fires changed() beside a narrower signal (and the session notifies for each
// field it sets), and a view connected to each refreshed as often. Dropped with its owner.
class ModelRefresh : public QObject {
  Q_OBJECT

 public:
  ModelRefresh(QObject* owner, std::function<void()> refresh);

  template <class Sender, class Signal>
  void follow(const Sender* sender, Signal signal) {
    connect(sender, signal, this, &ModelRefresh::request);
  }
  void request();
  // Refreshes run so far.
  int runs() const { return _runs; }

 private:
  std::function<void()> _refresh;
  AfterFrameOnce _once;
  int _runs = 0;
};

}  // namespace zorvathan
