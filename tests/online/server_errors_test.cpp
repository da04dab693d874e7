/*
 * Checks the online error path end to end. A failed response's status and body become a
 * BackendApiException carrying a message, a parsed code and an optional trace id. That exception,
 * plain transport exceptions and TimeoutError are then turned into localized text for the user.
 * onlineMatchFailure wraps failures into a NetworkMatchRefusal that keeps its cause. The last
 * tests check how API paths are built from ids and which base URLs may receive the token. One test
 * reads the shared AppLog after a call.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "core/online/backend_api_client.h"
#include "core/online/online_error_texts.h"
#include "core/online/online_match_refusal.h"
#include "core/platform/app_log.h"
#include "core/platform/async_timeout.h"
#include "core/platform/network_match_refusal.h"
#include "core/platform/online_request_abandoned.h"
#include "l10n/localization_lookup.h"

namespace zorvathan {
namespace {

// Parsing is case-sensitive: the lowercase spelling, an absent code and an unrecognized one all
// come back as unknown.
TEST(ApiErrorCodeTest, WireCodesAreComparedExactly) {
  EXPECT_EQ(parseApiErrorCode(QStringLiteral("TIME_EXPIRED")), ApiErrorCode::timeExpired);
  EXPECT_EQ(parseApiErrorCode(QStringLiteral("time_expired")), ApiErrorCode::unknown);
  EXPECT_EQ(parseApiErrorCode(QStringLiteral("DRAW_OWN_OFFER")), ApiErrorCode::drawOwnOffer);
  EXPECT_EQ(parseApiErrorCode(QStringLiteral("VALIDATION_FAILED")),
            ApiErrorCode::validationFailed);
  EXPECT_EQ(parseApiErrorCode(std::nullopt), ApiErrorCode::unknown);
  EXPECT_EQ(parseApiErrorCode(QStringLiteral("TEAPOT")), ApiErrorCode::unknown);
  // Every value's wire code reads back as the value.
  for (int i = 0; i < int(ApiErrorCode::unknown); ++i) {
    // Every enumerator numbered below unknown must survive a round trip through its wire code; the
    // streamed index names the failing value.
    EXPECT_EQ(parseApiErrorCode(apiErrorWireCode(ApiErrorCode(i))), ApiErrorCode(i)) << i;
  }
}

// One row: HTTP status, raw body, the expected what() text, the parsed code, and the trace id
// expected, empty when none should be read.
struct ErrorBodyCase {
  int status;
  const char* body;
  const char* message;
  ApiErrorCode code;
  std::optional<std::string> traceId;
};

TEST(BackendApiErrorTest, MessageByStatusAndCodeFromTheBody) {
  // These rows show the rules. The body's message is kept for 409, 501, 400 and 422. It is
  // replaced by a fixed text for 404, 500 and 502. "title" stands in when "message" is absent. An
  // empty body gives the status text, and non-object or non-JSON bodies give the generic text.
  const std::vector<ErrorBodyCase> cases{
      {404, R"({"message":"No lobby with that code","code":"LOBBY_NOT_FOUND"})",
       "Room not found. Check the code and try again.", ApiErrorCode::lobbyNotFound, {}},
      {409, "", "The room is already full or the game has started.", ApiErrorCode::unknown, {}},
      {409, R"({"message":"Lobby is full","code":"LOBBY_FULL"})", "Lobby is full",
       ApiErrorCode::lobbyFull, {}},
      {501, R"({"message":"Not built yet"})", "Not built yet", ApiErrorCode::unknown, {}},
      {502, R"({"message":"Not built yet"})",
       "The server is temporarily unavailable. Try again in a moment.", ApiErrorCode::unknown, {}},
      {500, R"({"code":"INTERNAL_ERROR","traceId":"t-9"})",
       "The server is temporarily unavailable. Try again in a moment.",
       ApiErrorCode::internalError, "t-9"},
      {400, R"({"title":"Bad move","code":"VALIDATION_FAILED","traceId":"abc"})", "Bad move",
       ApiErrorCode::validationFailed, "abc"},
      {422, R"({"message":"Illegal","code":"MOVE_REJECTED"})", "Illegal",
       ApiErrorCode::moveRejected, {}},
      {403, "[1,2]", "Something went wrong. Please try again.", ApiErrorCode::unknown, {}},
      {403, "not json", "Something went wrong. Please try again.", ApiErrorCode::unknown, {}},
      // A code of the wrong type stops the reading: the message read before it is kept.
      {400, R"({"message":"Kept","code":7,"traceId":"lost"})", "Kept", ApiErrorCode::unknown,
       {}},
  };
  for (const ErrorBodyCase& item : cases) {
    // The chosen user text comes back through what(), while status, code and trace id are exposed
    // as separate fields.
    const BackendApiException error = backendApiExceptionFor(item.status, item.body);
    EXPECT_STREQ(error.what(), item.message) << item.status << " " << item.body;
    EXPECT_EQ(error.statusCode, item.status);
    EXPECT_EQ(error.code, item.code) << item.body;
    EXPECT_EQ(error.traceId, item.traceId) << item.body;
  }
}

TEST(BackendApiErrorTest, AnUnreadableErrorBodyIsLogged) {
  // The result is discarded; only the side effect is checked, a log line saying that "code" held a
  // number rather than text.
  backendApiExceptionFor(400, R"({"message":"Kept","code":42})");
  EXPECT_TRUE(AppLog::dump().contains(QStringLiteral("the error body's \"code\" is not text")));
}

// A specific code wins over the status. internalError gives the internal-server text even at 400.
// Codes with no text of their own fall back on the status: drawOwnOffer is unexpected at 409 but
// internal at 503.
TEST(ServerErrorTextTest, CodeFirstThenStatus) {
  const AppLocalizations en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  const AppLocalizations fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  struct Case {
    ApiErrorCode code;
    std::optional<int> status;
    QString expected;
  };
  const std::vector<Case> cases{
      {ApiErrorCode::forbidden, 403, en.errorUnexpected()},
      {ApiErrorCode::internalError, 400, en.serverErrorInternal()},
      {ApiErrorCode::unknown, 502, en.serverErrorInternal()},
      {ApiErrorCode::unknown, 404, en.errorUnexpected()},
      {ApiErrorCode::unknown, std::nullopt, QStringLiteral("own text")},
      {ApiErrorCode::drawOwnOffer, 409, en.errorUnexpected()},
      {ApiErrorCode::drawOwnOffer, 503, en.serverErrorInternal()},
      {ApiErrorCode::setupInvalid, 400, QStringLiteral("own text")},
      {ApiErrorCode::moveRejected, 400, en.serverErrorMoveRejected()},
      {ApiErrorCode::timeExpired, 409, en.serverErrorTimeExpired()},
      {ApiErrorCode::pauseBudgetSpent, 409, en.serverErrorPauseBudgetSpent()},
      {ApiErrorCode::lobbyFull, 409, en.serverErrorLobbyFull()},
  };
  for (const Case& item : cases) {
    // Every case carries "own text", so rows expecting it show the exception's message passed
    // through unchanged.
    const BackendApiException error("own text", item.status, item.code);
    EXPECT_EQ(localizeServerError(en, error), item.expected) << apiErrorCodeName(item.code).toStdString();
  }
  // At 404 with lobbyNotFound the fixed room-not-found text is used, not the message "x".
  EXPECT_EQ(localizeServerError(en, BackendApiException("x", 404, ApiErrorCode::lobbyNotFound)),
            "Room not found. Check the code and try again.");
  // The server's explanation of a bad army is shown as sent, whatever the language.
  EXPECT_EQ(localizeServerError(fr, BackendApiException("Two kings", 400,
                                                        ApiErrorCode::setupInvalid)),
            "Two kings");
  // The French result must differ from the English one, showing moveRejected is translated rather
  // than passed through.
  EXPECT_NE(localizeServerError(fr, BackendApiException("x", 400, ApiErrorCode::moveRejected)),
            en.serverErrorMoveRejected());
}

// Plain exceptions are classified from their message text. Timed-out wording gives timeout, and
// lookup failures, refusals, unknown hosts and closed connections give unreachable. Anything else,
// such as a parse complaint, gives unexpected. TimeoutError is classified as timeout by its type.
TEST(NetworkErrorTextTest, ClassifiesTransportFailures) {
  const std::vector<std::pair<std::string, NetworkErrorKind>> cases{
      {"Connection timed out", NetworkErrorKind::timeout},
      {"Failed host lookup: 'x'", NetworkErrorKind::unreachable},
      {"Connection refused", NetworkErrorKind::unreachable},
      {"Host nowhere.invalid not found", NetworkErrorKind::unreachable},
      {"Remote host closed the connection", NetworkErrorKind::unreachable},
      {"BackendLobby.id is missing", NetworkErrorKind::unexpected},
  };
  for (const auto& [text, kind] : cases) {
    EXPECT_EQ(classifyNetworkError(std::runtime_error(text)), kind) << text;
  }
  EXPECT_EQ(classifyNetworkError(TimeoutError()), NetworkErrorKind::timeout);

  const AppLocalizations en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  // connectionLost is included even though none of the cases above produce it, so each kind's
  // English text stays in step with networkErrorEnglishText.
  for (NetworkErrorKind kind : {NetworkErrorKind::unreachable, NetworkErrorKind::connectionLost,
                                NetworkErrorKind::timeout, NetworkErrorKind::unexpected}) {
    EXPECT_EQ(localizeNetworkError(en, kind), networkErrorEnglishText(kind));
  }
  // localizeOnlineError accepts either kind of failure, routing a runtime_error through network
  // classification and a BackendApiException through server-error localization.
  EXPECT_EQ(localizeOnlineError(en, std::runtime_error("Connection refused")),
            en.errorServerUnreachable());
  EXPECT_EQ(localizeOnlineError(en, BackendApiException("x", 409, ApiErrorCode::sessionPaused)),
            en.serverErrorSessionPaused());
}

// Clock expiry maps to clockExpired, any other server answer to refused (even one with no status),
// and transport failures or timeouts to notDelivered.
TEST(OnlineMatchFailureTest, TheServersFailuresBecomeTheMatchsRefusal) {
  using Reason = NetworkMatchRefusal::Reason;
  const AppLocalizations en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  struct Case {
    const char* what;
    std::exception_ptr failure;
    Reason reason;
    QString told;
  };
  const std::vector<Case> cases{
      {"the clock ran out on the server",
       std::make_exception_ptr(
           BackendApiException("Time expired.", 409, ApiErrorCode::timeExpired)),
       Reason::clockExpired, en.serverErrorTimeExpired()},
      {"the server refused the move",
       std::make_exception_ptr(BackendApiException("Illegal", 422, ApiErrorCode::moveRejected)),
       Reason::refused, en.serverErrorMoveRejected()},
      {"the application's own refusal",
       std::make_exception_ptr(
           BackendApiException("own text", std::nullopt, ApiErrorCode::unknown)),
       Reason::refused, QStringLiteral("own text")},
      {"the server could not be reached",
       std::make_exception_ptr(std::runtime_error("Connection refused")), Reason::notDelivered,
       en.errorServerUnreachable()},
      {"no answer came", std::make_exception_ptr(TimeoutError()), Reason::notDelivered,
       en.errorServerTimeout()},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.what);
    // The result is rethrown to inspect its type; anything that is not a NetworkMatchRefusal
    // reaches the catch-all and fails the case.
    const std::exception_ptr turned = onlineMatchFailure(item.failure);
    try {
      std::rethrow_exception(turned);
    } catch (const NetworkMatchRefusal& refusal) {
      EXPECT_EQ(refusal.reason, item.reason);
      // exception_ptr equality means the refusal holds the very same original exception, not a
      // copy.
      EXPECT_EQ(refusal.cause, item.failure);
      // The log keeps the transport's words; the user is told what the transport said.
      try {
        std::rethrow_exception(item.failure);
      } catch (const std::exception& cause) {
        // The refusal's own text equals the cause's raw text, while localizeOnlineError below
        // still yields the translated wording.
        EXPECT_STREQ(refusal.what(), cause.what());
      }
      EXPECT_EQ(localizeOnlineError(en, refusal), item.told);
    } catch (...) {
      ADD_FAILURE() << "not a refusal";
    }
  }
  // A superseded request and a refusal already made pass unchanged.
  const std::exception_ptr abandoned = std::make_exception_ptr(OnlineRequestAbandoned());
  // Equal pointers prove the same exception is returned untouched rather than wrapped again.
  EXPECT_EQ(onlineMatchFailure(abandoned), abandoned);
  const std::exception_ptr refused = std::make_exception_ptr(
      NetworkMatchRefusal(Reason::refused, std::make_exception_ptr(std::runtime_error("x"))));
  EXPECT_EQ(onlineMatchFailure(refused), refused);
}

// Ids are encoded so that "/", "?", a space or ".." cannot add path segments, start a query or
// climb a directory. For example, "a/b" becomes a%2Fb and ".." becomes %2E%2E.
TEST(BackendApiConfigTest, IdsArePercentEncodedAsOneSegment) {
  EXPECT_EQ(BackendApiConfig::lobbyById(QStringLiteral("a/b")), "/api/lobbies/a%2Fb");
  EXPECT_EQ(BackendApiConfig::joinLobbyByCode(QStringLiteral("..")), "/api/lobbies/join/%2E%2E");
  EXPECT_EQ(BackendApiConfig::gameSessionDrawResponse(QStringLiteral("s 1")),
            "/api/game-sessions/s%201/draw-responses");
  EXPECT_EQ(BackendApiConfig::lobbyReady(QStringLiteral("l?x")), "/api/lobbies/l%3Fx/ready");
}

TEST(BackendApiConfigTest, TheTokenGoesOnlyOverHttpsOrToThisMachine) {
  EXPECT_TRUE(BackendApiConfig::mayCarryToken(QStringLiteral("https://zorvathan.app")));
  EXPECT_TRUE(BackendApiConfig::mayCarryToken(QStringLiteral("http://127.0.0.1:8080")));
  EXPECT_TRUE(BackendApiConfig::mayCarryToken(QStringLiteral("http://localhost:8080")));
  EXPECT_TRUE(BackendApiConfig::mayCarryToken(QStringLiteral("http://[::1]:8080")));
  EXPECT_FALSE(BackendApiConfig::mayCarryToken(QStringLiteral("http://zorvathan.app")));
  EXPECT_FALSE(BackendApiConfig::mayCarryToken(QStringLiteral("http://192.168.1.20:8080")));
}

}  // namespace
}  // namespace zorvathan
