/*
 * Turns the stored failure of an online match request into what the match handles. It rethrows the
 * exception to sort it by type. A null pointer, an abandoned request or an existing refusal stays
 * as it is, and a server answer or any other failure is wrapped in a NetworkMatchRefusal that
 * carries the original.
 */
#include "core/online/online_match_refusal.h"

#include "core/online/backend_api_exception.h"
#include "core/platform/network_match_refusal.h"
#include "core/platform/online_request_abandoned.h"

namespace zorvathan {

std::exception_ptr onlineMatchFailure(std::exception_ptr failure) {
  using Reason = NetworkMatchRefusal::Reason;
  if (!failure) return failure;
  try {
    std::rethrow_exception(failure);
  } catch (const OnlineRequestAbandoned&) {
    return failure;
  } catch (const NetworkMatchRefusal&) {
    return failure;
  } catch (const BackendApiException& answer) {
    // A timeExpired answer becomes clockExpired and any other server code becomes refused.
    const Reason reason =
        answer.code == ApiErrorCode::timeExpired ? Reason::clockExpired : Reason::refused;
    return std::make_exception_ptr(NetworkMatchRefusal(reason, failure));
  } catch (...) {
    // Any other exception, transport failures included, means no answer came back, so the reason
    // is notDelivered.
    return std::make_exception_ptr(NetworkMatchRefusal(Reason::notDelivered, failure));
  }
}

}  // namespace zorvathan
