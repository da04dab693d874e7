#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <memory>
#include <vector>

#include "rules/chess_piece.h"

namespace zorvathan {

class AppModel;
class SvgPicture;
class TextBlock;

// The pieces a pawn of the side to move may become, in the order they are offered: the four of
// orthodox chess, or, in a variant game for a side that did not start in the orthodox formation,
// the Zorvathan, the queen, the chancellor, the archbishop, the rook, the bishop, the knight.
std::vector<ChessPieceType> promotionChoicesFor(const AppModel& model);

// One piece of the promotion choice: its picture with its name below, the name also its
// tooltip and accessible name. A tap hands the type to AppModel and closes the dialog.
class PromotionOption : public QWidget {
  Q_OBJECT

 public:
  PromotionOption(AppModel& model, ChessPieceType type, QWidget* parent = nullptr);

  ChessPieceType type() const { return _type; }
  // The picture asset of the piece now offered (the side to move, the user's piece set).
  QString assetPath() const;
  bool pictureLoaded() const { return _picture != nullptr; }
  // The name as drawn under the picture: whole, in a smaller font where it needs one, elided only
  // where even the smallest does not fit.
  QString shownName() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void choose();
  void reloadPicture();
  void retranslate();
  QFont nameFont() const;
  QCoro::Task<> loadPicture(QString path);

  AppModel& _model;
  ChessPieceType _type;
  QString _name;
  QString _loadedPath;
  std::shared_ptr<SvgPicture> _picture;
  bool _pressed = false;
  std::shared_ptr<int> _lifetime = std::make_shared<int>(0);
};

// The choice of the promoted piece over the board. Opened modal, and a tap outside does not
// close it: the only way out is to choose (the game holds the move until then).
class PromotionDialog : public QWidget {
  Q_OBJECT

 public:
  explicit PromotionDialog(AppModel& model, QWidget* parent = nullptr);

  QList<PromotionOption*> options() const;

 protected:
  // Built before it joins the window, it takes the window's theme and language when it does.
  bool event(QEvent* event) override;

 private:
  void refresh();

  TextBlock* _title;
};

// Opens the promotion choice above the window of `context`; completes once a piece was chosen.
QCoro::Task<> showPromotionDialog(QWidget* context, AppModel& model);

}  // namespace zorvathan
