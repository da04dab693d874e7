#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace zorvathan {

class RoundedButton;

// The pair of labelled buttons at the top right of desktop screens that open the tutorial
// ("Docs") and the settings screen from anywhere. The screens they open register themselves
// here, so that the kit does not depend on them.
class DesktopTopActions : public QWidget {
  Q_OBJECT

 public:
  using PageFactory = std::function<std::unique_ptr<QWidget>()>;

  DesktopTopActions(bool showDocs, bool showSettings, QWidget* parent = nullptr);

  // The pages a press pushes onto the navigator that holds the header; unset: nothing opens.
  static void setTutorialPage(PageFactory factory);
  static void setSettingsPage(PageFactory factory);

  bool showsDocs() const { return _showDocs; }
  bool showsSettings() const { return _showSettings; }
  int actionCount() const { return int(_showDocs) + int(_showSettings); }
  // Width of each action for the width available (negative: unbounded).
  static double actionWidth(double available, int count, double textScale, bool phone);

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct Action {
    QWidget* container = nullptr;
    RoundedButton* button = nullptr;
    bool docs = false;
  };
  void refresh();
  void open(bool docs);

  bool _showDocs;
  bool _showSettings;
  std::optional<bool> _phone;  // the viewport class the icons were built for
  std::vector<Action> _actions;
};

struct ScreenHeaderOptions {
  bool wideLayout = true;
  bool showBack = false;
  std::optional<double> titleMaxWidth;  // wide layout
  bool balanceSides = false;            // narrow layout
  std::optional<double> trailingWidth;  // narrow layout, before scaling
  std::optional<double> titleFontSize;  // narrow layout; none: 20
  std::optional<double> backOffset;     // narrow layout, before scaling
  std::optional<double> height;         // narrow layout, before scaling; none: 41 (36 compact)
  bool showDocs = false;                // wide layout
  bool showSettings = false;            // wide layout
};

// The title bar of every screen: a centred one-line title, an optional back chevron on the
// left and an optional component on the right, sized so that the title stays centred. The wide
// layout carries the desktop top actions on its right.
class ScreenHeader : public QWidget {
  Q_OBJECT

 public:
  // Takes ownership of `trailing`.
  ScreenHeader(const QString& title, std::function<void()> onBack, QWidget* trailing = nullptr,
               const ScreenHeaderOptions& options = {}, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  const QString& title() const { return _title; }
  QAbstractButton* backButton() const { return _back; }
  DesktopTopActions* actions() const { return _actions; }

  // The slots of the current layout, for the screens that line things up with them.
  QRectF backSlot() const { return _backSlot; }
  QRectF titleSlot() const { return _titleSlot; }
  QRectF rightSlot() const { return _rightSlot; }

  // The header of a page on the navigator: its back chevron leaves the page through the
  // navigator (and so through the page's back guard), with balanced sides and, in the wide
  // layout, the docs and settings actions.
  static ScreenHeader* forPage(QWidget* page, const QString& title, bool wideLayout);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  double scale() const;
  double barHeight() const;
  void layoutWide();
  void layoutNarrow();
  QFont titleFont() const;

  QString _title;
  ScreenHeaderOptions _options;
  QAbstractButton* _back;
  QPointer<QWidget> _trailing;  // the extra component, never the actions
  DesktopTopActions* _actions = nullptr;
  QRectF _backSlot;
  QRectF _titleSlot;
  QRectF _rightSlot;
};

}  // namespace zorvathan
