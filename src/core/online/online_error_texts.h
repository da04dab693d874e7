#pragma once

#include <QString>
#include <exception>

#include "core/online/backend_api_exception.h"

namespace zorvathan {

class AppLocalizations;

// How a request failed when the server gave no answer of its own.
enum class NetworkErrorKind { unreachable, connectionLost, timeout, unexpected };

// The text to show for a server refusal.
QString localizeServerError(const AppLocalizations& text, const BackendApiException& error);
NetworkErrorKind classifyNetworkError(const std::exception& error);
QString localizeNetworkError(const AppLocalizations& text, NetworkErrorKind kind);
// The English text the online controller keeps for a kind, where no catalogue is at hand.
QString networkErrorEnglishText(NetworkErrorKind kind);
// What a screen shows for any failure of an online request.
QString localizeOnlineError(const AppLocalizations& text, const std::exception& error);

}  // namespace zorvathan
