#pragma once

#include <QCoro/QCoroTask>
#include <functional>

namespace zorvathan {

// Runs work to its end; what it throws goes to the error journal as an uncaught error instead
// of escaping into the event loop. Awaited where the caller needs the end, else left to finish.
QCoro::Task<> runRecorded(std::function<QCoro::Task<>()> work);

}  // namespace zorvathan
