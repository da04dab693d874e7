/*
 * Keeps a stack of entries, each holding a page, a route name, a shared result and an optional
 * back guard; the last entry is the page on screen. Operations adopt the new page and reveal it
 * with showTop, and they pass removed entries to removeEntry, which completes the entry's result
 * and hides and deletes the page. Awaiters resume through RouteResult::wait, and each change of
 * the stack ends with currentChanged.
 */
#include "ui/shell/navigator.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <algorithm>

#include "core/platform/recorded_task.h"
#include "ui/shell/after_frame.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

void RouteResult::complete(std::optional<QVariant> value) {
  if (_completed) return;
  _completed = true;
  _value = std::move(value);
  emit completed();
}

QCoro::Task<std::optional<QVariant>> RouteResult::wait(std::shared_ptr<RouteResult> result) {
  // Checking first avoids waiting for a signal that already fired; the shared pointer keeps the
  // result alive while the coroutine is suspended.
  if (!result->isCompleted()) co_await qCoro(result.get(), &RouteResult::completed);
  co_return result->value();
}

Navigator::Navigator(QWidget* parent) : QWidget(parent) {}

Navigator::~Navigator() {
  // Whoever still waits for a page learns that it is gone.
  for (Entry& entry : _entries) entry.result->complete(std::nullopt);
}

Navigator* Navigator::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* navigator = qobject_cast<Navigator*>(const_cast<QWidget*>(w))) return navigator;
  }
  return nullptr;
}

QWidget* Navigator::adopt(std::unique_ptr<QWidget> page) {
  QWidget* raw = page.release();
  raw->setParent(this);
  raw->setGeometry(rect());
  UiContext::announce(raw);
  return raw;
}

QCoro::Task<std::optional<QVariant>> Navigator::push(std::unique_ptr<QWidget> page, QString name) {
  auto result = std::make_shared<RouteResult>();
  _entries.push_back(Entry{adopt(std::move(page)), std::move(name), result, {}});
  // Slides in only when there is a page beneath to slide over; the first page appears at once.
  showTop(_entries.size() > 1);
  emit currentChanged();
  return RouteResult::wait(result);
}

QCoro::Task<std::optional<QVariant>> Navigator::replaceTop(std::unique_ptr<QWidget> page,
                                                           QString name) {
  if (_entries.empty()) return push(std::move(page), std::move(name));
  // The old top leaves the stack before the new page goes in, so the new page sits directly on
  // what was under the old one.
  Entry old = std::move(_entries.back());
  _entries.pop_back();
  auto result = std::make_shared<RouteResult>();
  _entries.push_back(Entry{adopt(std::move(page)), std::move(name), result, {}});
  // Swaps in place without a slide; the old page is then removed at once, and its awaiter gets an
  // empty value.
  showTop(false);
  removeEntry(std::move(old), std::nullopt, false);
  emit currentChanged();
  return RouteResult::wait(result);
}

bool Navigator::pop(std::optional<QVariant> result) {
  // The root page is never popped: with one entry or none, nothing changes.
  if (_entries.size() < 2) return false;
  Entry top = std::move(_entries.back());
  _entries.pop_back();
  showTop(false);
  removeEntry(std::move(top), std::move(result), true);
  emit currentChanged();
  return true;
}

bool Navigator::maybePop() {
  if (_entries.empty()) return false;
  // A guard takes over the back action; the page stays and false is returned.
  if (const auto guard = _entries.back().backGuard) {
    guard();
    return false;
  }
  return pop();
}

bool Navigator::popUntil(const QString& name) {
  // Checked first, because the loop below would otherwise empty the whole stack for an unknown
  // name.
  if (!hasRoute(name)) return false;
  bool popped = false;
  // Example: with the stack [/play, A, B] and the name /play, B slides out, A goes at once, and
  // /play is shown.
  while (!_entries.empty() && _entries.back().name != name) {
    Entry top = std::move(_entries.back());
    _entries.pop_back();
    // Only the page on screen slides out; the ones under it simply go.
    removeEntry(std::move(top), std::nullopt, !popped);
    popped = true;
  }
  if (popped) {
    showTop(false);
    emit currentChanged();
  }
  return true;
}

bool Navigator::hasRoute(const QString& name) const {
  return std::any_of(_entries.begin(), _entries.end(),
                     [&](const Entry& entry) { return entry.name == name; });
}

void Navigator::setHomePageFactory(std::function<std::unique_ptr<QWidget>()> factory) {
  _homePageFactory = std::move(factory);
}

bool Navigator::replaceAllByHome() {
  if (!_homePageFactory) return false;
  replaceAll(_homePageFactory());
  return true;
}

bool Navigator::replaceTopByHome() {
  if (!_homePageFactory) return false;
  // Nothing waits for what the home page is left with.
  runRecorded([this] { return replaceTop(_homePageFactory()); });
  return true;
}

void Navigator::replaceAll(std::unique_ptr<QWidget> page, QString name) {
  std::vector<Entry> old;
  // The swap empties the stack first, so the new page becomes the only entry before the old ones
  // are removed.
  old.swap(_entries);
  _entries.push_back(
      Entry{adopt(std::move(page)), std::move(name), std::make_shared<RouteResult>(), {}});
  // Slides in only when pages were replaced; removeEntry then hides the old ones at once, without
  // a slide.
  showTop(!old.empty());
  for (Entry& entry : old) removeEntry(std::move(entry), std::nullopt, false);
  emit currentChanged();
}

bool Navigator::isCurrent(const QWidget* page) const {
  return page && !_entries.empty() && _entries.back().page == page;
}

QWidget* Navigator::currentPage() const {
  return _entries.empty() ? nullptr : _entries.back().page.data();
}

void Navigator::setBackGuard(QWidget* page, std::function<void()> onBack) {
  for (Entry& entry : _entries) {
    if (entry.page == page) entry.backGuard = std::move(onBack);
  }
}

void Navigator::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    child->setGeometry(child->x(), 0, width(), height());  // a sliding page keeps its x
  }
}

void Navigator::removeEntry(Entry entry, std::optional<QVariant> result, bool animate) {
  QWidget* page = entry.page;
  // The result is completed first, even when the page widget is already gone.
  entry.result->complete(std::move(result));
  if (!page) return;
  markRouteRemoved(page);
  page->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Without animation, with a zero duration or while the navigator is hidden, the page is hidden
  // and deleted right away.
  if (!animate || _transitionMs <= 0 || !isVisible()) {
    page->hide();
    page->deleteLater();
    return;
  }
  // Raised so the leaving page slides over the new top, which showTop has just placed.
  page->raise();
  auto* slide = new QPropertyAnimation(page, "pos", page);
  slide->setDuration(_transitionMs);
  slide->setEasingCurve(QEasingCurve::InCubic);
  slide->setStartValue(QPoint(0, 0));
  slide->setEndValue(QPoint(width(), 0));
  connect(slide, &QPropertyAnimation::finished, page, [page] {
    page->hide();
    page->deleteLater();
  });
  slide->start();
}

void Navigator::showTop(bool animateIn) {
  if (_entries.empty()) return;
  QWidget* top = _entries.back().page;
  if (!top) return;
  top->show();
  top->raise();
  top->setFocus();
  // Pages further down stay hidden; the one just below stays visible under a sliding page.
  QWidget* below = _entries.size() > 1 ? _entries[_entries.size() - 2].page.data() : nullptr;
  for (std::size_t i = 0; i + 1 < _entries.size(); ++i) {
    QWidget* page = _entries[i].page;
    if (page && page != below) page->hide();
  }
  // Without a slide, the page below is hidden too, leaving only the top visible.
  if (!animateIn || _transitionMs <= 0 || !isVisible()) {
    top->move(0, 0);
    if (below) below->hide();
    return;
  }
  if (below) below->show();
  auto* slide = new QPropertyAnimation(top, "pos", top);
  slide->setDuration(_transitionMs);
  slide->setEasingCurve(QEasingCurve::OutCubic);
  slide->setStartValue(QPoint(width(), 0));
  slide->setEndValue(QPoint(0, 0));
  QPointer<QWidget> hideAfter = below;
  QPointer<Navigator> self = this;
  connect(slide, &QPropertyAnimation::finished, top, [self, hideAfter] {
    // The page below is hidden only if it has not become current again meanwhile, as after a quick
    // pop.
    if (self && hideAfter && !self->isCurrent(hideAfter)) hideAfter->hide();
  });
  slide->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace zorvathan
