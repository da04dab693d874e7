#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace zorvathan {

// A run of text that wraps at word boundaries, may be limited to a number of lines (the last
// one ending in an ellipsis) or shrunk to fit a single line, and reports its height for a width.
// The kit's labels, titles and messages are made of it.
class TextBlock : public QWidget {
  Q_OBJECT

 public:
  explicit TextBlock(QString text = {}, QWidget* parent = nullptr);

  QString text() const { return _text; }
  void setText(const QString& text);
  void setTextFont(const QFont& font);
  QFont textFont() const { return _font; }
  void setColor(const QColor& color);
  QColor color() const { return _color; }
  void setAlignment(Qt::Alignment alignment);
  // 0 means unlimited.
  void setMaxLines(int lines);
  // One line, scaled down when it does not fit (never enlarged).
  void setShrinkToFit(bool shrink);

  // The text's natural width on one line.
  double naturalWidth() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Line {
    QString text;
    double width;
  };
  QList<Line> layoutLines(double width) const;
  void changedLayout();

  QString _text;
  QFont _font;
  QColor _color = Qt::white;
  Qt::Alignment _alignment = Qt::AlignLeading | Qt::AlignVCenter;
  int _maxLines = 0;
  bool _shrinkToFit = false;
};

}  // namespace zorvathan
