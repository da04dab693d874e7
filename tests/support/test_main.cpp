// The one main of every test binary. ZORVATHAN_TEST_APPLICATION picks the application the
// binary's tests need: 0 none (rules and engine), 1 QCoreApplication, 2 QGuiApplication (image
// plugins, fonts), 3 QApplication with the game's fonts (widgets).
#include <gtest/gtest.h>

#if ZORVATHAN_TEST_APPLICATION >= 1
#include "support/test_application.h"
#endif
#if ZORVATHAN_TEST_APPLICATION == 1
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#elif ZORVATHAN_TEST_APPLICATION == 2
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#elif ZORVATHAN_TEST_APPLICATION == 3
#include <QApplication>

#include "ui/kit/app_fonts.h"
#include "ui/kit/kit_style.h"
using TestApplication = QApplication;
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
#if ZORVATHAN_TEST_APPLICATION >= 1
  zorvathan::testing::prepareTestProcess();
  int result = 0;
  {
    // Destroyed before the process-wide objects of the core, which outlive main.
    TestApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zorvathan-tests"));
#if ZORVATHAN_TEST_APPLICATION == 3
    zorvathan::loadApplicationFonts();
    zorvathan::KitStyle::install();
#endif
    zorvathan::testing::isolateEachTest();
    result = RUN_ALL_TESTS();
  }
  return result;
#else
  return RUN_ALL_TESTS();
#endif
}
