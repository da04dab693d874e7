/*
 * Registers the four Montserrat weights from the resources, then sets a 16 px Montserrat as the
 * whole application's default font.
 */
#include "ui/kit/app_fonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QString>

namespace zorvathan {

void loadApplicationFonts() {
  for (const char* weight : {"400", "600", "700", "800"}) {
    QFontDatabase::addApplicationFont(
        QStringLiteral(":/assets/fonts/montserrat_%1.woff").arg(QString::fromLatin1(weight)));
  }
  QFont font(QStringLiteral("Montserrat"));
  font.setPixelSize(16);
  QApplication::setFont(font);
}

}  // namespace zorvathan
