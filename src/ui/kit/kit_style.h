#pragma once

#include <QProxyStyle>

namespace zorvathan {

// The application's style: the platform's, except what the kit draws from the theme. Scroll
// bars are slim and have no arrows: a rounded thumb in the theme's icon colour on nothing, the
// same in text fields, lists and scrolling pages, in every theme.
class KitStyle : public QProxyStyle {
  Q_OBJECT

 public:
  KitStyle();

  // Makes it the application's style (once the QApplication exists; by the game and the tests).
  static void install();

  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                       SubControl subControl, const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;

  static constexpr int kScrollBarExtent = 8;
  static constexpr int kThumbMinimum = 24;
};

}  // namespace zorvathan
