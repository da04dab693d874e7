#pragma once

#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>

namespace zorvathan {

// Runs `work` once after the current frame: after the events and the painting already queued.
// The work is dropped when `owner` is destroyed first.
void runAfterFrame(QObject* owner, std::function<void()> work);

// Runs `work` once, when the event loop is free after `widget` was first painted: for work the
// first screen does not show, which must not delay it. Dropped when `widget` goes first.
void runAfterFirstPaint(QWidget* widget, std::function<void()> work);

// Work that several rebuilds within one frame may ask for and that must run only once: the
// first request schedules it, later ones until it ran are ignored.
class AfterFrameOnce {
 public:
  void schedule(QObject* owner, std::function<void()> work);
  bool isScheduled() const { return *_scheduled; }

 private:
  std::shared_ptr<bool> _scheduled = std::make_shared<bool>(false);
};

// Whether a widget is still on screen for a continuation after a wait: it exists and neither it
// nor any ancestor is a page or dialog that has been taken off its stack (it may still be
// running its closing transition). Pass the QPointer you kept across the wait.
bool stillShown(const QWidget* widget);

// Marks a page or dialog as taken off its stack; used by the navigator and the dialog layer.
void markRouteRemoved(QWidget* route);

}  // namespace zorvathan
