#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

class QScrollArea;

namespace zorvathan {

class AppModel;
class RoundedButton;
class TextBlock;

// Which rows of the language list show when the dialog opens: as many whole rows as fit in
// 0.55 of the screen's height (less the 6 below the last row), with the current row near the
// middle, and the scroll offset that shows them.
struct LanguageListFit {
  int start = 0;
  int end = 0;
  double height = 0;
  double offset = 0;

  friend bool operator==(const LanguageListFit&, const LanguageListFit&) = default;
};
LanguageListFit fitLanguageList(const std::vector<double>& tops, const std::vector<double>& bottoms,
                                int current, double screenHeight);
// The row of a code: 0 for the system default (and for any code not in the table), else
// 1 + its place in the language table.
int languageRowFor(const QString& code);

// The first line of the Options pane: "Language" and the current language's own name; a press
// opens the language dialog and stores the choice.
class LanguagePicker : public QWidget {
  Q_OBJECT

 public:
  explicit LanguagePicker(AppModel& appModel, QWidget* parent = nullptr);

  QCoro::Task<> pickLanguage();
  // The name on the line: the language's own name, or "System default".
  QString shownLanguage() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  void place();

  QPointer<AppModel> _appModel;
  TextBlock* _title;
  TextBlock* _value;
  bool _pressed = false;
};

// The dialog's content: the title, the list of "System default" and the eleven languages (each
// in its own name, the current one highlighted), and Cancel. Closes with the chosen code.
class LanguageDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kBottomSpace = 6;

  // `context` is the widget that opens it: the dialog takes its theme and language from there.
  LanguageDialog(QString currentCode, const QWidget* context, QWidget* parent = nullptr);

  const std::optional<LanguageListFit>& fit() const { return _fit; }
  QScrollArea* list() const { return _list; }
  const std::vector<RoundedButton*>& rows() const { return _rows; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void fitList();

  QString _code;
  QScrollArea* _list;
  QWidget* _column;
  std::vector<RoundedButton*> _rows;
  std::optional<LanguageListFit> _fit;
  bool _fitScheduled = false;
};

}  // namespace zorvathan
