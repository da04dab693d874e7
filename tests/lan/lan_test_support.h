/*
 * Test helpers that pump the Qt event loop and await tasks; waitUntil gives up after 5 seconds
 * unless told otherwise.
 */
#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <ostream>

namespace zorvathan::testing {

void ensureApplication();
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::seconds(5));
void runEventsFor(std::chrono::milliseconds duration);

// Waits for a task and rethrows its failure.
void awaitTask(QCoro::Task<> task);

}  // namespace zorvathan::testing

// Lets GoogleTest print a QString as quoted text in failure output.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
