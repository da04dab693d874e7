#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <utility>

#include "core/online/backend_records.h"
#include "core/online/online_error_texts.h"
#include "ui/kit/lan_flow_presenter.h"

namespace zorvathan {

class AppLocalizations;

// The online lobby's texts and decisions drawn from the controller's records alone.
namespace OnlineLobbyPresenter {

enum class Step { intro, join, waiting, lobby };

// How often the lobby is read again: with the hub's pushes rarely, without them often.
struct PollIntervals {
  std::chrono::milliseconds withoutHub{3000};
  std::chrono::milliseconds hubInLobby{15000};
  std::chrono::milliseconds hubInActiveSession{5000};
};

// The choices of a new room, in the order offered; "untimed" goes to the server as none.
inline const QStringList timeControls{QStringLiteral("3+2"), QStringLiteral("5+0"),
                                      QStringLiteral("10+5"), QStringLiteral("15+10"),
                                      QStringLiteral("untimed")};
// A room code is short; the field takes no more than this.
inline constexpr int roomCodeMaxLength = 32;

Step step(const std::optional<BackendLobby>& lobby, bool joinMode);

// "10 min + 5 s per move"; none for no clock; a text that is no positive number of minutes
// (and seconds) is shown as it is.
QString timeControlLabel(const AppLocalizations& text, const std::optional<QString>& timeControl);

// The user's submitted setup; none before the first submission.
const BackendLobbySetupSummary* ownSetup(const BackendLobby& lobby, const QString& userId);
const BackendLobbyParticipant* ownParticipant(const BackendLobby& lobby, const QString& userId);

// A participant card's status line.
QString setupStatus(const AppLocalizations& text, const BackendLobbySetupSummary* summary);
// The title and body of the hint about the user's own setup.
std::pair<QString, QString> ownSetupHint(const AppLocalizations& text, const BackendLobby& lobby,
                                         const std::optional<QString>& userId);

bool showsSetupButton(const BackendLobby& lobby, const std::optional<QString>& userId, bool busy);
bool showsMarkReady(const BackendLobby& lobby, const std::optional<QString>& userId, bool busy);
QString setupButtonLabel(const AppLocalizations& text, const BackendLobby& lobby,
                         const std::optional<QString>& userId);

// Whether the editor should open by itself: both players are in and the user has no setup yet,
// once per lobby.
bool opensEditorByItself(const BackendLobby& lobby, const std::optional<QString>& userId,
                         const std::optional<QString>& autoOpenedLobbyId);

// The code in a pasted text: upper case without any white space; none when nothing is left.
std::optional<QString> pastedRoomCode(const QString& clipboard);

std::chrono::milliseconds pollInterval(const PollIntervals& intervals, bool hubConnected,
                                       bool sessionActive);

// The banner: the controller's error, else the spinner of a request of this screen.
std::optional<LanOverlayMessage> overlayMessage(const AppLocalizations& text,
                                                const std::optional<QString>& errorMessage,
                                                const std::optional<NetworkErrorKind>& errorKind,
                                                bool busy, const std::optional<QString>& busyLabel);

}  // namespace OnlineLobbyPresenter

}  // namespace zorvathan
