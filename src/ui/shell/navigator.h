#pragma once

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zorvathan {

// The one result of a page or dialog, completed once when it is taken off its stack (an empty
// value when it was dismissed or removed without one).
class RouteResult : public QObject {
  Q_OBJECT

 public:
  bool isCompleted() const { return _completed; }
  const std::optional<QVariant>& value() const { return _value; }
  void complete(std::optional<QVariant> value);

  // Waits for the completion (at once when it already happened).
  static QCoro::Task<std::optional<QVariant>> wait(std::shared_ptr<RouteResult> result);

 signals:
  void completed();

 private:
  bool _completed = false;
  std::optional<QVariant> _value;
};

// The application's stack of pages. Every screen is a page; the top one is shown. Pages are
// owned by the navigator and deleted after they leave the stack.
class Navigator : public QWidget {
  Q_OBJECT

 public:
  // The route name of the play menu, the only named page.
  static inline const QString kPlayRoute = QStringLiteral("/play");

  explicit Navigator(QWidget* parent = nullptr);
  ~Navigator() override;

  // The navigator that holds the widget's page.
  static Navigator* of(const QWidget* widget);

  // Shows `page` on top, sliding in from the right; completes with the value the page is popped
  // with, or empty when it is popped without one or removed by replaceAll.
  QCoro::Task<std::optional<QVariant>> push(std::unique_ptr<QWidget> page, QString name = {});
  template <class T>
  QCoro::Task<std::optional<T>> pushFor(std::unique_ptr<QWidget> page, QString name = {}) {
    const std::optional<QVariant> value = co_await push(std::move(page), std::move(name));
    if (!value || !value->canConvert<T>()) co_return std::nullopt;
    co_return value->value<T>();
  }

  // Puts `page` in the place of the top page, which goes without a result; pushes when the
  // stack is empty. Leaving the new page returns to what was under the old one.
  QCoro::Task<std::optional<QVariant>> replaceTop(std::unique_ptr<QWidget> page, QString name = {});

  // Takes the top page off (never the last one); false when there was nothing to pop.
  bool pop(std::optional<QVariant> result = std::nullopt);
  // What a back control does: asks the top page's back guard when it has one, else pops.
  bool maybePop();
  // Pops every page above the one named `name`; does nothing and gives false when no page of
  // that name is on the stack.
  bool popUntil(const QString& name);
  bool hasRoute(const QString& name) const;
  // Removes every page and shows `page` alone.
  void replaceAll(std::unique_ptr<QWidget> page, QString name = {});
  // The page the application starts from and returns to (the main menu). The root view sets
  // it, so screens can go home without knowing the screen above them.
  void setHomePageFactory(std::function<std::unique_ptr<QWidget>()> factory);
  // Removes every page and shows a new home page; false (and nothing changes) without a factory.
  bool replaceAllByHome();
  // Puts a new home page in the place of the top page; false (and nothing changes) without a
  // factory.
  bool replaceTopByHome();

  bool isCurrent(const QWidget* page) const;
  QWidget* currentPage() const;
  int depth() const { return int(_entries.size()); }

  // While set, a back action on `page` calls `onBack` instead of popping it; the page decides
  // itself whether and how to leave (for example after an exit dialog). An empty function
  // removes the guard.
  void setBackGuard(QWidget* page, std::function<void()> onBack);

  // Length of the page slide; 0 switches pages at once (tests).
  void setTransitionDuration(int milliseconds) { _transitionMs = milliseconds; }

 signals:
  void currentChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Entry {
    QPointer<QWidget> page;
    QString name;
    std::shared_ptr<RouteResult> result;
    std::function<void()> backGuard;
  };

  // Makes the page a child of the navigator, over its whole area, in its context.
  QWidget* adopt(std::unique_ptr<QWidget> page);
  void removeEntry(Entry entry, std::optional<QVariant> result, bool animate);
  void showTop(bool animateIn);

  std::vector<Entry> _entries;
  std::function<std::unique_ptr<QWidget>()> _homePageFactory;
  int _transitionMs = 280;
};

}  // namespace zorvathan
