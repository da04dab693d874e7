/*
 * Turns the exceptions of online play into texts for the user. localizeOnlineError is the entry
 * point: it first unwraps the cause of a NetworkMatchRefusal, sends a BackendApiException to
 * localizeServerError, which picks a localized text by error code and falls back on the HTTP
 * status, and otherwise classifies the exception by type and message into a NetworkErrorKind for
 * localizeNetworkError. networkErrorEnglishText gives fixed English texts for the same kinds.
 */
#include "core/online/online_error_texts.h"

#include <array>

#include "core/platform/async_timeout.h"
#include "core/platform/network_match_refusal.h"
#include "l10n/app_localizations.h"

namespace zorvathan {

namespace {

// Status 500 and above reads as a server fault, any lower status or none as unexpected: 503 gives
// serverErrorInternal, 409 gives errorUnexpected.
QString genericForStatus(const AppLocalizations& text, std::optional<int> status) {
  return status && *status >= 500 ? text.serverErrorInternal() : text.errorUnexpected();
}

}  // namespace

QString localizeServerError(const AppLocalizations& text, const BackendApiException& error) {
  switch (error.code) {
    case ApiErrorCode::internalError: return text.serverErrorInternal();
    case ApiErrorCode::lobbyNotFound: return text.serverErrorLobbyNotFound();
    case ApiErrorCode::lobbyFull: return text.serverErrorLobbyFull();
    case ApiErrorCode::lobbySetupClosed: return text.serverErrorLobbySetupClosed();
    case ApiErrorCode::setupAlreadyLocked: return text.serverErrorSetupAlreadyLocked();
    case ApiErrorCode::setupRequiredBeforeReady: return text.serverErrorSetupRequiredBeforeReady();
    case ApiErrorCode::sessionNotFound: return text.serverErrorSessionNotFound();
    case ApiErrorCode::sessionNotAcceptingMoves: return text.serverErrorSessionNotAcceptingMoves();
    case ApiErrorCode::sessionPaused: return text.serverErrorSessionPaused();
    case ApiErrorCode::moveRejected: return text.serverErrorMoveRejected();
    case ApiErrorCode::timeExpired: return text.serverErrorTimeExpired();
    case ApiErrorCode::pauseBudgetSpent: return text.serverErrorPauseBudgetSpent();
    // The server's own explanation of what is wrong with the army.
    case ApiErrorCode::setupInvalid: return QString::fromStdString(error.what());
    // An unknown code with a status falls back on the status below.
    case ApiErrorCode::unknown:
      // Without a status the application raised it itself, with a text of its own.
      if (!error.statusCode) return QString::fromStdString(error.what());
      return genericForStatus(text, error.statusCode);
    // Codes without a text of their own are also told by status alone.
    default: return genericForStatus(text, error.statusCode);
  }
}

// The type test comes first; otherwise the lower-cased message decides, with timeout words checked
// before the unreachable markers, so "connection timed out" counts as a timeout.
NetworkErrorKind classifyNetworkError(const std::exception& error) {
  if (dynamic_cast<const TimeoutError*>(&error)) return NetworkErrorKind::timeout;
  const QString what = QString::fromUtf8(error.what()).toLower();
  if (what.contains(QLatin1String("timeout")) || what.contains(QLatin1String("timed out"))) {
    return NetworkErrorKind::timeout;
  }
  // The markers cover Qt's transport texts too ("Connection refused", "Host x not found").
  static constexpr std::array kUnreachable{
      "socketexception", "clientexception",   "connection failed",      "connection refused",
      "connection closed", "connection reset", "host is down",          "host lookup",
      "network is unreachable", "no route to host", "os error",         "not found",
      "remote host closed", "network access is disabled"};
  // Matching is by substring on the lower-cased message, so a broad marker such as "not found"
  // catches any message containing it; anything unmatched is unexpected.
  for (const char* marker : kUnreachable) {
    if (what.contains(QLatin1String(marker))) return NetworkErrorKind::unreachable;
  }
  return NetworkErrorKind::unexpected;
}

// classifyNetworkError never returns connectionLost, so that text comes only from callers that
// pass the kind themselves.
QString localizeNetworkError(const AppLocalizations& text, NetworkErrorKind kind) {
  switch (kind) {
    case NetworkErrorKind::unreachable: return text.errorServerUnreachable();
    case NetworkErrorKind::connectionLost: return text.errorConnectionLost();
    case NetworkErrorKind::timeout: return text.errorServerTimeout();
    case NetworkErrorKind::unexpected: break;
  }
  return text.errorUnexpected();
}

// These fixed texts follow localizeNetworkError case for case, ending with the same fallback for
// unexpected.
QString networkErrorEnglishText(NetworkErrorKind kind) {
  switch (kind) {
    case NetworkErrorKind::unreachable:
      return QStringLiteral(
          "Couldn't reach the game server. Check your internet connection and make sure the "
          "server is online, then try again.");
    case NetworkErrorKind::connectionLost:
      return QStringLiteral("Connection to the server was lost. Trying to reconnect\u2026");
    case NetworkErrorKind::timeout:
      return QStringLiteral(
          "The server took too long to respond. Check your internet connection and try again.");
    case NetworkErrorKind::unexpected: break;
  }
  return QStringLiteral("Something went wrong. Please try again.");
}

QString localizeOnlineError(const AppLocalizations& text, const std::exception& error) {
  // A refused request of a match is told by what its transport said.
  const auto* refusal = dynamic_cast<const NetworkMatchRefusal*>(&error);
  if (refusal && refusal->cause) {
    // Rethrowing is the way to recover the exception type behind an exception_ptr; the cause is
    // localized recursively, so a nested refusal unwraps again.
    try {
      std::rethrow_exception(refusal->cause);
    } catch (const std::exception& cause) {
      return localizeOnlineError(text, cause);
    } catch (...) {
    }
  }
  // A cause that is not a std::exception is swallowed above, and the refusal itself is then
  // handled here as an ordinary exception.
  if (const auto* server = dynamic_cast<const BackendApiException*>(&error)) {
    return localizeServerError(text, *server);
  }
  return localizeNetworkError(text, classifyNetworkError(error));
}

}  // namespace zorvathan
