#pragma once

#include <functional>
#include <optional>

#include "ui/kit/text_block.h"

class QTimer;

namespace zorvathan {

// A banner body that appends, once a second, the localized countdown until a paused match
// resumes ("Resumes automatically in 12s") while `secondsRemaining` gives a number.
class CountdownBodyText : public TextBlock {
  Q_OBJECT

 public:
  using SecondsRemaining = std::function<std::optional<int>()>;

  CountdownBodyText(const QString& text, SecondsRemaining secondsRemaining,
                    QWidget* parent = nullptr);

  // A new callback; an empty one stops the ticking.
  void setSecondsRemaining(SecondsRemaining secondsRemaining);
  void setBaseText(const QString& text);
  bool isTicking() const;

 protected:
  bool event(QEvent* event) override;

 private:
  void rebuild();

  QString _baseText;
  SecondsRemaining _secondsRemaining;
  QTimer* _timer = nullptr;
};

}  // namespace zorvathan
