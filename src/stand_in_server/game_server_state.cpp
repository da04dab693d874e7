#include "stand_in_server/game_server_state.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>

#include "core/persistence/state_map_codecs.h"
#include "rules/automatic_draw.h"
#include "rules/custom_setup_validator.h"
#include "rules/extended_fen.h"
#include "stand_in_server/game_server_records.h"

namespace zorvathan::standin {

namespace {

using Json = nlohmann::ordered_json;

// A fresh random UUID in text form without braces, used for every internal and public id.
QString newId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString newToken() {
  // 32 bytes are filled as 8 `quint32` values from the system generator. In hex they become a
  // 64-character token.
  QByteArray bytes(32, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                        bytes.size() / int(sizeof(quint32)));
  return QString::fromLatin1(bytes.toHex());
}

// No 0/O or 1/I: a code is read aloud or copied by hand.
QString newJoinCode() {
  static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
  QString code;
  for (int i = 0; i < 6; ++i) {
    // Each of the 6 characters is drawn uniformly from the 32-letter alphabet, so there are 32^6
    // possible codes. `createLobby` retries on a clash.
    code += alphabet[int(QRandomGenerator::global()->bounded(quint32(alphabet.size())))];
  }
  return code;
}

// Example: "3+2" gives 180 base seconds and 2 increment seconds. "0+5" is refused because at least
// one minute is needed. "1000+1" and "3+" do not match the pattern at all.
std::optional<TimeControl> parseTimeControl(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^(\\d{1,3})\\+(\\d{1,3})$"));
  const QRegularExpressionMatch match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const std::int64_t minutes = match.captured(1).toLongLong();
  if (minutes < 1) return std::nullopt;
  return TimeControl{minutes * 60, match.captured(2).toLongLong()};
}

// Keeps the FEN field before the first space, the piece placement. A text with no space is kept
// whole, because `find` returns npos.
std::string fenPlacement(const std::string& fen) {
  return fen.substr(0, fen.find(' '));
}

// Only the automatic draw reasons get a text. Any other reason gives no text, and the completion
// event then carries a null reason.
std::optional<QString> drawReasonText(GameEndReason reason) {
  switch (reason) {
    case GameEndReason::fivefoldRepetition: return QStringLiteral("fivefold_repetition");
    case GameEndReason::seventyFiveMoveRule: return QStringLiteral("seventy_five_move_rule");
    case GameEndReason::insufficientMaterial: return QStringLiteral("insufficient_material");
    case GameEndReason::stalemate: return QStringLiteral("stalemate");
    default: return std::nullopt;
  }
}

}  // namespace

GameServerState::GameServerState(GameServerTimings timings, Clock clock, QObject* parent)
    : QObject(parent), _timings(timings), _clock(std::move(clock)) {
  // With no clock injected, the system's UTC time is used, so every timestamp comes from this one
  // source.
  if (!_clock) _clock = [] { return QDateTime::currentDateTimeUtc(); };
}

GameServerState::~GameServerState() = default;

QDateTime GameServerState::now() const {
  return _clock().toUTC();
}

std::optional<QString> GameServerState::userOfToken(const QString& token) const {
  const auto found = _userIdByToken.find(token);
  if (found == _userIdByToken.end()) return std::nullopt;
  return found->second;
}

// Example: "  bearer abc123 " is split at its first space, the scheme is matched without regard to
// case, and "abc123" is looked up. A header with no space, or with another scheme, gives no user.
std::optional<QString> GameServerState::userOfAuthorization(const QByteArray& header) const {
  const QByteArray trimmed = header.trimmed();
  const qsizetype space = trimmed.indexOf(' ');
  if (space < 0 || trimmed.left(space).compare("bearer", Qt::CaseInsensitive) != 0) {
    return std::nullopt;
  }
  return userOfToken(QString::fromLatin1(trimmed.mid(space + 1)).trimmed());
}

bool GameServerState::isLobbyParticipant(const QString& lobbyId, const QString& userId) const {
  const auto lobby = _lobbies.find(lobbyId);
  return lobby != _lobbies.end() &&
         std::ranges::find(lobby->second.seats, userId, &LobbySeat::userId) !=
             lobby->second.seats.end();
}

bool GameServerState::isSessionParticipant(const QString& sessionId,
                                           const QString& userId) const {
  const auto session = _sessions.find(sessionId);
  return session != _sessions.end() &&
         std::ranges::find(session->second.players, userId, &SessionPlayer::userId) !=
             session->second.players.end();
}

// Whitespace is trimmed before the length check, so " alice " and "alice" are the same public id.
Json GameServerState::ensureUser(const QString& publicId, const std::optional<QString>& caller) {
  const QString trimmed = publicId.trimmed();
  if (trimmed.isEmpty() || trimmed.size() > 128) {
    refuse(400, ApiErrorCode::validationFailed, "A public id of 1 to 128 characters is needed.");
  }
  if (const auto known = _userIdByPublicId.find(trimmed); known != _userIdByPublicId.end()) {
    // A public id that is already known is only handed back to the caller who owns it. A missing
    // caller never matches, so a second device asking with no token is refused with 409. Asking
    // again with the owner's id returns the same user and token.
    if (caller != known->second) {
      refuse(409, ApiErrorCode::publicIdTaken,
             "This public id belongs to a device that can prove it with its token.");
    }
    return userJson(_usersById.at(known->second));
  }
  ServerUser user{newId(), trimmed, newToken(), now()};
  _userIdByPublicId[user.publicId] = user.id;
  _userIdByToken[user.token] = user.id;
  const auto [stored, inserted] = _usersById.emplace(user.id, std::move(user));
  return userJson(stored->second);
}

Json GameServerState::createLobby(const QString& hostUserId,
                                  const std::optional<QString>& timeControl,
                                  const std::optional<QString>& requestKey) {
  // A repeated request with the same key from the same host returns the lobby made the first time.
  // It does not make a second lobby, and an invalid time control on the retry is not looked at.
  if (requestKey) {
    const auto made = std::ranges::find_if(_lobbies, [&](const auto& entry) {
      return entry.second.creationKey == requestKey &&
             entry.second.seats.front().userId == hostUserId;
    });
    if (made != _lobbies.end()) return lobbyJson(made->second, hostUserId);
  }
  ServerLobby lobby;
  lobby.creationKey = requestKey;
  if (timeControl) {
    lobby.timeControl = parseTimeControl(*timeControl);
    if (!lobby.timeControl) {
      refuse(400, ApiErrorCode::validationFailed,
             "A time control is written as base minutes and increment seconds, like 3+2.");
    }
    lobby.timeControlText = *timeControl;
  }
  lobby.id = newId();
  lobby.publicId = newId();
  // The new code is checked against every kept lobby, started ones included, and drawn again until
  // no lobby uses it.
  do {
    lobby.joinCode = newJoinCode();
  } while (std::ranges::any_of(_lobbies, [&](const auto& entry) {
    return entry.second.joinCode == lobby.joinCode;
  }));
  lobby.createdAt = lobby.updatedAt = now();
  // The host always takes the first seat. `lobbyJson` and `_startSession` rely on that order.
  lobby.seats.push_back(LobbySeat{hostUserId, true, false, lobby.createdAt, std::nullopt});
  const QString id = lobby.id;
  _lobbies.emplace(id, std::move(lobby));
  return lobbyJson(_lobbies.at(id), hostUserId);
}

Json GameServerState::joinLobby(const QString& joinCode, const QString& userId,
                                const QString& caller) {
  const QDateTime at = now();
  // Failures are counted per user, and also per caller address when one is known. Either count
  // alone can block a join.
  std::vector<QString> keys{QStringLiteral("user:") + userId};
  if (!caller.isEmpty()) keys.push_back(QStringLiteral("from:") + caller);
  for (const QString& key : keys) {
    std::deque<QDateTime>& failures = _failedJoins[key];
    // Only failures within the last `joinWindow` count. Older ones are dropped from the front,
    // where the oldest ones sit.
    while (!failures.empty() && failures.front().msecsTo(at) >= _timings.joinWindow.count()) {
      failures.pop_front();
    }
    // Refused before the code is looked at, so that a right code tells nothing either.
    if (int(failures.size()) >= _timings.maxFailedJoins) {
      refuse(429, ApiErrorCode::unknown, "Too many wrong room codes. Wait a minute and try again.");
    }
  }
  // Codes are trimmed and upper-cased, so " ab3xyz " finds "AB3XYZ". An empty code counts as a
  // failure like a wrong one.
  const QString code = joinCode.trimmed().toUpper();
  const auto found = std::ranges::find_if(
      _lobbies, [&](const auto& entry) { return entry.second.joinCode == code; });
  if (code.isEmpty() || found == _lobbies.end()) {
    for (const QString& key : keys) _failedJoins[key].push_back(at);
    refuse(404, ApiErrorCode::lobbyNotFound, "No room has this code.");
  }
  ServerLobby& lobby = found->second;
  // Joining again (a retried request) changes nothing.
  if (std::ranges::find(lobby.seats, userId, &LobbySeat::userId) != lobby.seats.end()) {
    return lobbyJson(lobby, userId);
  }
  // A third user is turned away. So is anyone once a session has started, even when they hold a
  // right code.
  if (lobby.seats.size() > 1 || lobby.started()) {
    refuse(409, ApiErrorCode::lobbyFull, "This room is already full.");
  }
  lobby.seats.push_back(LobbySeat{userId, false, false, now(), std::nullopt});
  _touchLobby(lobby);
  return lobbyJson(lobby, userId);
}

Json GameServerState::lobby(const QString& lobbyId,
                            const std::optional<QString>& viewerUserId) const {
  // Without a viewer there is no participant check, and the record has no viewer context.
  const ServerLobby& found = _lobby(lobbyId);
  if (viewerUserId && !isLobbyParticipant(lobbyId, *viewerUserId)) {
    refuse(403, ApiErrorCode::notAParticipant, "You are not in this room.");
  }
  return lobbyJson(found, viewerUserId);
}

Json GameServerState::submitSetup(const QString& lobbyId, const QString& userId,
                                  const std::string& setupJson) {
  ServerLobby& lobby = _lobby(lobbyId);
  LobbySeat& seat = _seat(lobby, userId);
  if (lobby.started()) {
    refuse(409, ApiErrorCode::lobbySetupClosed, "The game in this room has started.");
  }
  if (seat.setup && seat.setup->lockedAt) {
    refuse(409, ApiErrorCode::setupAlreadyLocked, "Your army is locked.");
  }
  CustomGameSetup setup;
  try {
    setup = deserializeCustomSetup(setupJson);
  } catch (const std::exception&) {
    refuse(400, ApiErrorCode::setupInvalid, "The army setup could not be read.");
  }
  // The host's army is checked as White's and the guest's as Black's, matching the sides
  // `_startSession` gives them.
  const Player side = seat.isHost ? Player::player1 : Player::player2;
  if (const std::optional<std::string> problem =
          CustomSetupValidator::validatePeerSingleSideSetup(setup, side)) {
    refuse(400, ApiErrorCode::setupInvalid, *problem);
  }
  const QDateTime at = now();
  // Sending the army again keeps its first `submittedAt` and moves only `updatedAt`.
  const QDateTime submitted = seat.setup ? seat.setup->submittedAt : at;
  seat.setup = LobbySetup{setupJson, std::move(setup), submitted, at, std::nullopt};
  _touchLobby(lobby);
  return lobbyJson(lobby, userId);
}

Json GameServerState::markReady(const QString& lobbyId, const QString& userId) {
  ServerLobby& lobby = _lobby(lobbyId);
  LobbySeat& seat = _seat(lobby, userId);
  // A repeated ready returns the current record before any other check, even after the game
  // started.
  if (seat.isReady) return lobbyJson(lobby, userId);
  if (lobby.started()) {
    refuse(409, ApiErrorCode::readyNotAllowed, "The game in this room has started.");
  }
  if (!seat.setup) {
    refuse(409, ApiErrorCode::setupRequiredBeforeReady, "Submit an army before marking ready.");
  }
  seat.isReady = true;
  // Locking happens here, so `submitSetup` refuses changes from now on.
  seat.setup->lockedAt = now();
  const bool bothReady = lobby.seats.size() == 2 && lobby.seats[0].isReady && lobby.seats[1].isReady;
  // `_startSession` can refuse when the two armies do not fit together. In that case it has
  // already un-readied both seats.
  if (bothReady) _startSession(lobby);
  _touchLobby(lobby);
  return lobbyJson(lobby, userId);
}

void GameServerState::_startSession(ServerLobby& lobby) {
  LobbySeat& host = lobby.seats[0];
  LobbySeat& guest = lobby.seats[1];
  // The guest's army is passed first and the host's second. Both seats hold a setup, because
  // `markReady` requires one before a seat can be ready.
  const CustomGameSetup combined =
      CustomSetupValidator::combineSideSetups(guest.setup->setup, host.setup->setup);
  const std::vector<PositionEditorValidationIssue> issues =
      CustomSetupValidator::validateCombinedSetup(combined);
  if (!issues.empty()) {
    // Both armies go back to their players, who may change them and be ready again.
    for (LobbySeat& seat : lobby.seats) {
      seat.isReady = false;
      seat.setup->lockedAt.reset();
    }
    _touchLobby(lobby);
    refuse(409, ApiErrorCode::setupInvalid, CustomSetupValidator::combinedSetupProblem(issues));
  }

  const QDateTime at = now();
  ServerSession session;
  session.id = newId();
  session.publicId = newId();
  session.lobbyId = lobby.id;
  session.initialFen = ChessBoard::fromSetup(combined).toFen(combined.sideToMove);
  session.currentFen = session.initialFen;
  // The board the players load: the position read back from the text they are sent.
  const std::optional<CustomGameSetup> start = parseFenToCustomSetup(session.initialFen);
  // The server's board is parsed back from the FEN text. The position it checks moves against is
  // therefore the one the players are sent.
  session.board = std::make_unique<ChessBoard>(ChessBoard::fromSetup(*start));
  session.turn = start->sideToMove;
  // The starting position counts as seen once, so a later return to it counts toward repetition
  // draws.
  session.positionsSeen[repetitionKey(*session.board, session.turn)] = 1;
  session.startedAt = session.updatedAt = session.turnStartedAt = at;
  for (const LobbySeat& seat : lobby.seats) {
    SessionPlayer player;
    player.userId = seat.userId;
    player.side = seat.isHost ? Player::player1 : Player::player2;
    player.lastSeen = player.joinedAt = at;
    session.players.push_back(std::move(player));
  }
  session.timeControl = lobby.timeControl;
  if (session.timeControl) {
    // Example: "3+2" starts both clocks at 180000 ms. Untimed games leave both at 0, and nothing
    // reads them.
    session.whiteRemainingMs = session.blackRemainingMs = session.timeControl->baseSeconds * 1000;
  }
  lobby.startedSessionId = session.id;
  _sessions.emplace(session.id, std::move(session));
}

Json GameServerState::session(const QString& sessionId,
                              const std::optional<QString>& viewerUserId) {
  ServerSession& found = _session(sessionId);
  if (viewerUserId && !isSessionParticipant(sessionId, *viewerUserId)) {
    refuse(403, ApiErrorCode::notAParticipant, "You do not play in this game.");
  }
  // Settling first makes an expired pause or a fallen flag show in this answer, even when no
  // player has acted since.
  _settle(found);
  return sessionJson(found, viewerUserId, now(), _timings.presenceTimeout);
}

Json GameServerState::events(const QString& sessionId,
                             std::optional<std::int64_t> afterSequenceNo) {
  ServerSession& found = _session(sessionId);
  _settle(found);
  Json list = Json::array();
  for (const SessionEvent& event : found.events) {
    // Only events after the given sequence number are listed: after 3 gives 4, 5 and onward.
    // Without a number, all events are listed.
    if (!afterSequenceNo || event.sequenceNo > *afterSequenceNo) list.push_back(eventJson(event));
  }
  return list;
}

std::optional<Json> GameServerState::activeSession(const QString& userId) {
  ServerSession* latest = nullptr;
  for (auto& [id, session] : _sessions) {
    if (std::ranges::find(session.players, userId, &SessionPlayer::userId) ==
        session.players.end()) {
      continue;
    }
    // Settling can complete a game here by timeout, so a game whose clock ran out is not offered
    // as active.
    _settle(session);
    if (session.completed) continue;
    // Among the user's games still running, the one started last is chosen.
    if (!latest || latest->startedAt < session.startedAt) latest = &session;
  }
  if (!latest) return std::nullopt;
  return sessionJson(*latest, userId, now(), _timings.presenceTimeout);
}

Json GameServerState::submitMove(const QString& sessionId, const QString& userId,
                                 const std::string& moveText, const std::string& resultingFen) {
  ServerSession& session = _session(sessionId);
  SessionPlayer& player = _player(session, userId);
  const QDateTime at = now();
  player.lastSeen = at;
  _settle(session);
  // A player whose flag fell before this move gets the time-out error rather than the general
  // "game is over". That is why the check comes before `_requireRunning`.
  if (session.completed && session.termination == QLatin1String("Timeout") &&
      session.turn == player.side) {
    refuse(409, ApiErrorCode::timeExpired, "Your time ran out.");
  }
  _requireRunning(session);
  if (session.isPaused()) refuse(409, ApiErrorCode::sessionPaused, "The game is paused.");
  if (player.side != session.turn) refuse(409, ApiErrorCode::moveRejected, "It is not your turn.");

  // Exactly two squares and at most a promotion letter: nothing after it is ignored.
  static const QRegularExpression moveForm(QStringLiteral("^[a-h][1-8][a-h][1-8][qrbnacz]?$"));
  if (!moveForm.match(QString::fromStdString(moveText)).hasMatch()) {
    refuse(400, ApiErrorCode::moveRejected, "The move could not be read.");
  }
  Move move;
  try {
    move = parseMoveString(moveText);
  } catch (const std::exception&) {
    refuse(400, ApiErrorCode::moveRejected, "The move could not be read.");
  }
  ChessBoard& board = *session.board;
  // `move.from` and `move.to` are indexed into `board.tiles`. A destination row is `move.to / 8`.
  const ChessPiecePtr piece = board.tiles[std::size_t(move.from)];
  if (!piece || piece->player != session.turn) {
    refuse(400, ApiErrorCode::moveRejected, "There is no piece of yours on that square.");
  }
  const std::vector<int> targets = board.movesForPiece(*piece, true);
  if (std::ranges::find(targets, move.to) == targets.end()) {
    refuse(400, ApiErrorCode::moveRejected, "That piece cannot move there.");
  }
  // Example: for White (`player1`) the last row is 0, so a pawn reaching index 3 is promoted.
  // Black's last row is 7.
  const int lastRow = session.turn == Player::player1 ? 0 : 7;
  const bool promotes = piece->type == ChessPieceType::pawn && move.to / 8 == lastRow;
  if (promotes) {
    const std::vector<ChessPieceType> choices = promotionChoices(board, session.turn);
    if (std::ranges::find(choices, move.promotionType) == choices.end()) {
      refuse(400, ApiErrorCode::moveRejected, "The pawn must become one of the offered pieces.");
    }
  } else if (move.promotionType != ChessPieceType::promotion) {
    refuse(400, ApiErrorCode::moveRejected, "Only a pawn on the last row is promoted.");
  }

  board.push(move, false, move.promotionType);
  const Player next = oppositePlayer(session.turn);
  const std::string fen = board.toFen(next);
  // The client sends the position it shows after the move; a different one means the two no
  // longer agree on the game, and playing on would only spread the fault.
  if (fenPlacement(fen) != fenPlacement(resultingFen)) {
    // Popping restores the board, so a refused move leaves the session as it was.
    board.pop();
    refuse(400, ApiErrorCode::moveRejected, "The position after the move does not match.");
  }

  if (session.timeControl) {
    std::int64_t& mine =
        session.turn == Player::player1 ? session.whiteRemainingMs : session.blackRemainingMs;
    // Example: 178000 ms left, 4000 ms taken and a 2 s increment leave 176000 ms. `_settle` just
    // before this ensured the time taken did not pass the time left.
    mine = mine - session.turnStartedAt.msecsTo(at) + session.timeControl->incrementSeconds * 1000;
  }
  session.turn = next;
  session.turnStartedAt = at;
  session.currentFen = fen;
  ++session.pliesPlayed;
  // The position after the move, with the side now to move, is counted. The highest count seen so
  // far drives the repetition draw.
  session.mostRepetitions =
      std::max(session.mostRepetitions, ++session.positionsSeen[repetitionKey(board, next)]);
  session.halfmoveClock = resetsHalfmoveClock(board.moveStack.back()) ? 0 : session.halfmoveClock + 1;
  // The move event is added before any completion, so its sequence number comes before the
  // `session_completed` event.
  _addEvent(session, QStringLiteral("move_accepted"), userId,
            Json{{"move", moveToNotationString(move)}});

  if (board.kingInCheckmate(next)) {
    // When `kingInCheckmate` reports the side now to move as finished, being in check makes it
    // checkmate with the mover as winner. Otherwise it is stalemate.
    if (board.kingInCheck(next)) {
      _complete(session, QStringLiteral("Checkmate"), userId, std::nullopt, at);
    } else {
      _complete(session, QStringLiteral("Draw"), std::nullopt, QStringLiteral("stalemate"), at);
    }
  } else if (const std::optional<GameEndReason> draw =
                 automaticDrawReason(board, session.mostRepetitions, session.halfmoveClock)) {
    _complete(session, QStringLiteral("Draw"), std::nullopt, drawReasonText(*draw), at);
  }
  _touchSession(session);
  return _answer(session, userId);
}

Json GameServerState::heartbeat(const QString& sessionId, const QString& userId,
                                std::optional<std::int64_t> lastAckEventNo) {
  return presence(sessionId, userId, true, lastAckEventNo);
}

Json GameServerState::presence(const QString& sessionId, const QString& userId, bool connected,
                               std::optional<std::int64_t> lastAckEventNo) {
  ServerSession& session = _session(sessionId);
  SessionPlayer& player = _player(session, userId);
  const QDateTime at = now();
  // The earlier state is read with the timeout, so a player who only timed out and then reports
  // connected still counts as a change.
  const bool wasConnected = playerReadsConnected(player, at, _timings.presenceTimeout);
  player.lastSeen = at;
  player.connected = connected;
  if (lastAckEventNo) player.lastAckEventNo = lastAckEventNo;
  if (connected) {
    player.disconnectedAt.reset();
  } else if (!player.disconnectedAt) {
    player.disconnectedAt = at;
  }
  // The other player hears of it when this one comes or goes.
  if (wasConnected != connected) _touchSession(session);
  return _answer(session, userId);
}

Json GameServerState::pause(const QString& sessionId, const QString& userId, bool paused) {
  ServerSession& session = _session(sessionId);
  SessionPlayer& player = _player(session, userId);
  const QDateTime at = now();
  player.lastSeen = at;
  _settle(session);
  _requireRunning(session);
  if (paused) {
    if (session.isPaused()) refuse(409, ApiErrorCode::sessionPaused, "The game is paused.");
    if (player.pauseUsedAt) {
      refuse(409, ApiErrorCode::pauseBudgetSpent, "You have used your pause in this game.");
    }
    // The time the side to move has used so far is charged now. `turnStartedAt` then moves to the
    // pause, so nothing runs while paused.
    if (session.timeControl) {
      std::int64_t& running =
          session.turn == Player::player1 ? session.whiteRemainingMs : session.blackRemainingMs;
      running -= session.turnStartedAt.msecsTo(at);
    }
    session.turnStartedAt = at;
    session.pausedAt = at;
    session.pausedByUserId = userId;
    // Each player gets one pause per game, whether it was later resumed by hand or ended by
    // `_settle`.
    player.pauseUsedAt = at;
  } else {
    // Resuming a game that is not paused changes nothing and emits no change.
    if (!session.isPaused()) return _answer(session, userId);
    if (session.pausedByUserId != userId) {
      refuse(403, ApiErrorCode::resumeNotOwner, "Only the player who paused may resume.");
    }
    session.pausedAt.reset();
    session.pausedByUserId.reset();
    session.turnStartedAt = at;
  }
  _touchSession(session);
  return _answer(session, userId);
}

Json GameServerState::resign(const QString& sessionId, const QString& userId) {
  ServerSession& session = _session(sessionId);
  SessionPlayer& player = _player(session, userId);
  const QDateTime at = now();
  player.lastSeen = at;
  _settle(session);
  _requireRunning(session);
  // The winner is the first player whose id differs from the one resigning.
  const auto other = std::ranges::find_if(
      session.players, [&](const SessionPlayer& each) { return each.userId != userId; });
  _addEvent(session, QStringLiteral("match_resigned"), userId, Json::object());
  _complete(session, QStringLiteral("Resignation"), other->userId, std::nullopt, at);
  _touchSession(session);
  return _answer(session, userId);
}

Json GameServerState::offerDraw(const QString& sessionId, const QString& userId) {
  ServerSession& session = _session(sessionId);
  SessionPlayer& player = _player(session, userId);
  player.lastSeen = now();
  _settle(session);
  if (session.completed) refuse(409, ApiErrorCode::drawNotActive, "The game is over.");
  if (session.pendingDrawOfferByUserId) {
    refuse(409, ApiErrorCode::drawAlreadyPending, "A draw offer is waiting for its answer.");
  }
  // Offered again and again, an offer would keep the opponent answering instead of playing.
  if (player.drawOfferedAtPly == session.pliesPlayed) {
    refuse(409, ApiErrorCode::drawAlreadyPending,
           "You offered a draw in this position already.");
  }
  player.drawOfferedAtPly = session.pliesPlayed;
  session.pendingDrawOfferByUserId = userId;
  _addEvent(session, QStringLiteral("draw_offer"), userId, Json::object());
  _touchSession(session);
  return _answer(session, userId);
}

Json GameServerState::respondToDrawOffer(const QString& sessionId, const QString& userId,
                                         bool accepted) {
  ServerSession& session = _session(sessionId);
  SessionPlayer& player = _player(session, userId);
  const QDateTime at = now();
  player.lastSeen = at;
  _settle(session);
  if (session.completed) refuse(409, ApiErrorCode::drawNotActive, "The game is over.");
  if (!session.pendingDrawOfferByUserId) {
    refuse(409, ApiErrorCode::drawNonePending, "No draw offer is waiting.");
  }
  if (session.pendingDrawOfferByUserId == userId) {
    refuse(409, ApiErrorCode::drawOwnOffer, "You cannot answer your own draw offer.");
  }
  // The offer is cleared whether it is accepted or declined, so a new one can follow.
  session.pendingDrawOfferByUserId.reset();
  _addEvent(session, QStringLiteral("draw_response"), userId, Json{{"accepted", accepted}});
  // An agreed draw has no reason text, unlike the automatic draws.
  if (accepted) _complete(session, QStringLiteral("Draw"), std::nullopt, std::nullopt, at);
  _touchSession(session);
  return _answer(session, userId);
}

QString GameServerState::addAppReport(const Json& report) {
  _appReports.push_back(report);
  // The number is the count after adding, so the first report is "R-000001".
  return QStringLiteral("R-%1").arg(_appReports.size(), 6, 10, QLatin1Char('0'));
}

ServerLobby& GameServerState::_lobby(const QString& lobbyId) {
  const auto found = _lobbies.find(lobbyId);
  if (found == _lobbies.end()) refuse(404, ApiErrorCode::lobbyNotFound, "No such room.");
  return found->second;
}

const ServerLobby& GameServerState::_lobby(const QString& lobbyId) const {
  const auto found = _lobbies.find(lobbyId);
  if (found == _lobbies.end()) refuse(404, ApiErrorCode::lobbyNotFound, "No such room.");
  return found->second;
}

LobbySeat& GameServerState::_seat(ServerLobby& lobby, const QString& userId) {
  const auto found = std::ranges::find(lobby.seats, userId, &LobbySeat::userId);
  if (found == lobby.seats.end()) {
    refuse(403, ApiErrorCode::notAParticipant, "You are not in this room.");
  }
  return *found;
}

ServerSession& GameServerState::_session(const QString& sessionId) {
  const auto found = _sessions.find(sessionId);
  if (found == _sessions.end()) refuse(404, ApiErrorCode::sessionNotFound, "No such game.");
  return found->second;
}

SessionPlayer& GameServerState::_player(ServerSession& session, const QString& userId) {
  const auto found = std::ranges::find(session.players, userId, &SessionPlayer::userId);
  if (found == session.players.end()) {
    refuse(403, ApiErrorCode::notAParticipant, "You do not play in this game.");
  }
  return *found;
}

// Every change bumps the version once and emits `lobbyChanged` with the id. This happens even when
// a caller then refuses, as in `_startSession`.
void GameServerState::_touchLobby(ServerLobby& lobby) {
  lobby.updatedAt = now();
  ++lobby.version;
  emit lobbyChanged(lobby.id);
}

void GameServerState::_touchSession(ServerSession& session) {
  session.updatedAt = now();
  ++session.version;
  emit sessionChanged(session.id);
}

void GameServerState::_settle(ServerSession& session) {
  if (session.completed) return;
  const QDateTime at = now();
  bool changed = false;
  if (session.isPaused()) {
    // Example: with a 60000 ms pause length, a pause from t ends at t+60000 ms. The clock restarts
    // from that instant, not from when the pause is noticed, so the overrun is charged to the side
    // to move.
    const QDateTime ends = session.pausedAt->addMSecs(_timings.pauseLength.count());
    if (ends > at) return;
    session.pausedAt.reset();
    session.pausedByUserId.reset();
    session.turnStartedAt = ends;
    changed = true;
  }
  if (session.timeControl) {
    const std::int64_t left =
        session.turn == Player::player1 ? session.whiteRemainingMs : session.blackRemainingMs;
    // The flag falls when the stored time left is used up from `turnStartedAt`. The game is
    // completed at that instant rather than at `now`.
    const QDateTime flag = session.turnStartedAt.addMSecs(left);
    if (flag <= at) {
      _flagFall(session, flag);
      changed = true;
    }
  }
  if (changed) _touchSession(session);
}

void GameServerState::_flagFall(ServerSession& session, const QDateTime& at) {
  const Player winnerSide = oppositePlayer(session.turn);
  // A winner without mating material gets a draw instead of the win.
  if (hasInsufficientMatingMaterial(*session.board, winnerSide)) {
    _complete(session, QStringLiteral("Draw"), std::nullopt,
              QStringLiteral("timeout_insufficient_material"), at);
    return;
  }
  const auto winner = std::ranges::find(session.players, winnerSide, &SessionPlayer::side);
  _complete(session, QStringLiteral("Timeout"), winner->userId, std::nullopt, at);
}

void GameServerState::_complete(ServerSession& session, const QString& termination,
                                const std::optional<QString>& winnerUserId,
                                const std::optional<QString>& reason, const QDateTime& at) {
  // A paused clock was already charged when the pause began, so it is charged only when running.
  // It is clamped to zero.
  if (session.timeControl && !session.isPaused()) {
    std::int64_t& running =
        session.turn == Player::player1 ? session.whiteRemainingMs : session.blackRemainingMs;
    running = std::max<std::int64_t>(running - session.turnStartedAt.msecsTo(at), 0);
  }
  session.turnStartedAt = at;
  session.completed = true;
  session.completedAt = at;
  session.termination = termination;
  session.winnerUserId = winnerUserId;
  // A finished game keeps no pause and no pending draw offer. `_complete` does not bump the
  // version itself, so each caller calls `_touchSession` after it.
  session.pausedAt.reset();
  session.pausedByUserId.reset();
  session.pendingDrawOfferByUserId.reset();
  Json payload;
  payload["termination"] = termination.toStdString();
  payload["winnerUserId"] = textOrNull(winnerUserId);
  payload["reason"] = textOrNull(reason);
  _addEvent(session, QStringLiteral("session_completed"), std::nullopt, payload);
}

void GameServerState::_addEvent(ServerSession& session, const QString& type,
                                const std::optional<QString>& actorUserId, const Json& payload) {
  SessionEvent event;
  // Event ids run across all sessions. Sequence numbers start at 1 for each session and go up by
  // one.
  event.id = _nextEventId++;
  event.sequenceNo = session.events.empty() ? 1 : session.events.back().sequenceNo + 1;
  event.eventType = type;
  event.actorUserId = actorUserId;
  event.payloadJson = payload.dump();
  event.createdAt = now();
  session.events.push_back(std::move(event));
}

// Answers are written for the acting player at the current instant, with the same presence timeout
// as every other record.
Json GameServerState::_answer(ServerSession& session, const QString& viewerUserId) {
  return sessionJson(session, viewerUserId, now(), _timings.presenceTimeout);
}

void GameServerState::_requireRunning(const ServerSession& session) const {
  if (session.completed) {
    refuse(409, ApiErrorCode::sessionNotAcceptingMoves, "The game is over.");
  }
}

}  // namespace zorvathan::standin
