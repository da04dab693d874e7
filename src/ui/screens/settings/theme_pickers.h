#pragma once

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/shell/after_frame.h"

class QSvgRenderer;
class QVariantAnimation;

namespace zorvathan {

class AppModel;
class AppLocalizations;
class BoardPreview;

// Shown names of the themes and piece sets. The stored names are never translated; names
// without a catalogue entry are shown as they are.
QString localizedAppThemeName(const AppLocalizations& text, const QString& name);
QString localizedBoardThemeName(const AppLocalizations& text, const QString& name);
QString localizedPieceThemeName(const AppLocalizations& text, const QString& name);

// A wheel of names on a cylinder: rows 50 high, the chosen row under a tinted band in the
// middle. Dragging or scrolling turns it; each time another row comes under the band the wheel
// reports it, also while it is still turning.
class ThemeWheel : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kRowHeight = 50;
  static constexpr double kDiameterRatio = 1.07;
  static constexpr double kSqueeze = 1.45;

  ThemeWheel(QStringList labels, int initialRow, std::function<void(int)> onRowChanged,
             QWidget* parent = nullptr);

  void setLabels(const QStringList& labels);
  const QStringList& labels() const { return _labels; }
  // The row under the band.
  int row() const;
  // Moves to a row at once, without animation and without reporting it.
  void jumpTo(int row);
  // Turns to a row as a user would, reporting every row passed under the band.
  void turnTo(int row);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void setPosition(double position, bool report);
  void settle();

  QStringList _labels;
  double _position = 0;  // fractional row under the band
  int _reported = 0;
  std::function<void(int)> _onRowChanged;
  QVariantAnimation* _snap;
  std::optional<double> _dragY;
  double _dragStart = 0;
};

// One of the three Quick Select pickers: a 120-high rounded panel with the wheel and, at its
// right end, the board preview. The wheel always follows the stored setting.
class ThemePicker : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { ui, board, pieces };

  ThemePicker(Kind kind, AppModel& appModel, QWidget* parent = nullptr);

  Kind kind() const { return _kind; }
  ThemeWheel* wheel() const { return _wheel; }
  BoardPreview* preview() const { return _preview; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  int modelIndex() const;
  QStringList labels() const;
  void sync();

  Kind _kind;
  QPointer<AppModel> _appModel;
  ThemeWheel* _wheel;
  BoardPreview* _preview;
  AfterFrameOnce _followModel;
};

// Six squares of the current board theme, two columns by three rows, with sample pieces of the
// current piece set: the top-left corner of a board. Always laid out left to right.
class BoardPreview : public QWidget {
  Q_OBJECT

 public:
  static inline const char* const kPieces[6] = {"king_black",   "amazon_white", "rook_white",
                                                "bishop_black", "knight_black", "pawn_white"};

  explicit BoardPreview(AppModel& appModel, QWidget* parent = nullptr);
  ~BoardPreview() override;

  // The asset of tile i's piece for a piece set.
  static QString pieceAsset(const QString& pieceTheme, int tile);
  const QString& shownBoardTheme() const { return _boardTheme; }
  const QString& shownPieceTheme() const { return _pieceTheme; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  QPointer<AppModel> _appModel;
  QString _boardTheme;
  QString _pieceTheme;
  QImage _boardImage;
  std::vector<std::unique_ptr<QSvgRenderer>> _pieces;
};

}  // namespace zorvathan
