#pragma once

#include <QCoreApplication>
#include <QString>

namespace zorvathan::testing {

// The application the test main made for the whole binary (QCoreApplication, QGuiApplication
// or QApplication, as the binary's CMake entry asks). Tests never make their own.
QCoreApplication& testApp();
// For tests written against the older per-area helpers: the application already exists.
void ensureApplication();

// The current test's private home folder. Each test runs with HOME in a fresh temporary
// folder and QStandardPaths in test mode; the process-wide preferences store and saved-games
// database follow it and the error log starts empty, so no test sees what another left and
// none touches the user's files.
QString testHome();

// Called by the test main only: before the application exists, moves HOME and the XDG folders
// away from the user's and picks the offscreen platform when none is set; after it exists,
// gives every test its own home.
void prepareTestProcess();
void isolateEachTest();

}  // namespace zorvathan::testing
