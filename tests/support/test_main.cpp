// The one main of every test binary. ZORVATHAN_TEST_APPLICATION picks the application the
// binary's tests need: 0 none (rules and engine), 1 QCoreApplication, 2 QGuiApplication (image
// plugins, fonts), 3 QApplication with the game's fonts (widgets).
#include <execinfo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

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

namespace {

// A crash that shows once in many runs leaves its stack in the test's output, which CI keeps;
// the signal then ends the process as it would have. Frames are binary+offset, for addr2line.
void printStackAndRaise(int signal) {
  void* frames[64];
  const int count = backtrace(frames, 64);
  static constexpr char kHeader[] = "fatal signal, stack:\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kHeader, sizeof kHeader - 1);
  backtrace_symbols_fd(frames, count, STDERR_FILENO);
  std::raise(signal);
}

void printStackOnCrash() {
  void* warmUp[1];
  backtrace(warmUp, 1);  // loads the unwinder now, not inside the handler
  struct sigaction action = {};
  action.sa_handler = printStackAndRaise;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  printStackOnCrash();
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
