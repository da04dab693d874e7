#!/usr/bin/env bash
# Builds a home folder whose saved games, presets or mistake puzzles are damaged in one way, so
# that what the game shows for it can be seen again in the real window:
#   scripts/damaged_library.sh <case> <new home folder>
#   HOME=<new home folder> build/src/app/zorvathan
# Cases:
#   unreadable-rows   ten games and three rows the reader cannot take: a time that is text
#                     ("yesterday"), a state that is a BLOB, a state nested 200 levels deep
#   foreign-file      another program's SQLite file (a contacts table, user_version 0) where
#                     the saved games belong
#   refusing-store    three games and a starting position in a store that refuses every change
#                     (triggers, as a read-only or full disk would): rename, delete, import and
#                     saving a starting position fail
#   unreadable-preset a starting position for White and one whose setup is not JSON
#   damaged-mistakes  stored mistake puzzles of which one entry cannot be read
#   autosave-fails    folders where the database and its autosave file belong: every autosave
#                     fails until they are removed
#   large-library [n] n games (5000 unless given)
# The tutorial and the news are marked as seen and the old preference-based library as moved
# into the database (as on any machine that ran the game before). The folder must not exist yet.
set -euo pipefail
case="${1:?case}"
home="${2:?home folder}"
[ -e "$home" ] && { echo "$home exists already" >&2; exit 1; }
data="$home/.local/share/zorvathan"
config="$home/.config/zorvathan"
mkdir -p "$data" "$config"

preferences() {
  python3 - "$config/preferences.json" "${1:-}" <<'EOF'
import json, sys
values = {"hasSeenOnboarding": True, "lastSeenWhatsNewVersion": "1.3.1",
          "saved_games_db_migrated_v1": True}
if sys.argv[2]:
    values["mistakePuzzles"] = sys.argv[2]
json.dump(values, open(sys.argv[1], "w"))
EOF
}

# The game's own tables, marked as its file, with <n> games and optional extra statements.
library() {
  python3 - "$data/saved_games.db" "$@" <<'EOF'
import json, sqlite3, sys
path, games, extra = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
db = sqlite3.connect(path)
db.executescript("""
CREATE TABLE saved_games (id TEXT PRIMARY KEY, is_autosave INTEGER NOT NULL,
  saved_at_ms INTEGER NOT NULL, custom_name TEXT, state_json TEXT NOT NULL);
CREATE INDEX idx_saved_games_saved_at ON saved_games (saved_at_ms DESC);
PRAGMA user_version = 1;
PRAGMA application_id = 1515147862;
""")
def game(moves):
    return {"playerCount": 2, "aiDifficulty": 3, "engineWhiteDifficulty": 3,
            "engineBlackDifficulty": 3, "playerSide": 0, "selectedSide": 0, "gamePaused": True,
            "timeLimit": 0, "player1TimeLeftMs": 0, "player2TimeLeftMs": 0, "gameOver": False,
            "finishedGameLocked": False, "stalemate": False, "endReason": 0,
            "resultWinner": None, "moves": moves, "viewMoveIndex": len(moves),
            "customSetup": None}
shuffle = ["62-45", "6-21", "45-62", "21-6"]
now = 1765800000000
rows = [("lib_%d_%d" % (now - i * 60000, i), 0, now - i * 60000, "Game %d" % (i + 1),
         json.dumps(game([shuffle[k % 4] for k in range(40)])))
        for i in range(games)]
db.executemany("INSERT INTO saved_games VALUES (?, ?, ?, ?, ?)", rows)
for statement in extra:
    db.execute(statement)
db.commit()
EOF
}

white_preset() {
  # White's orthodox army with the queen's knight and bishop exchanged.
  python3 - "$1" <<'EOF'
import json, sys
types = ["rook", "bishop", "knight", "queen", "king", "bishop", "knight", "rook"]
pieces = [{"id": 100 + f, "type": "pawn", "player": 0, "tile": 48 + f} for f in range(8)]
pieces += [{"id": 200 + f, "type": t, "player": 0, "tile": 56 + f} for f, t in enumerate(types)]
setup = json.dumps({"sideToMove": 0, "pieces": pieces}) if sys.argv[1] == "good" else "{not json"
state = {"playerCount": 1, "aiDifficulty": 3, "engineWhiteDifficulty": 3,
         "engineBlackDifficulty": 3, "playerSide": 0, "selectedSide": 0, "turn": 0,
         "gamePaused": False, "timeLimit": 0, "player1TimeLeftMs": 0, "player2TimeLeftMs": 0,
         "gameOver": False, "finishedGameLocked": False, "stalemate": False, "endReason": 0,
         "moves": [], "setupPreset": True, "setupScope": "player1", "customSetup": setup}
print(json.dumps(state).replace("'", "''"))
EOF
}

case "$case" in
  unreadable-rows)
    preferences
    deep="$(python3 -c 'print("{\"moves\":" + "[" * 200 + "]" * 200 + "}")')"
    library 10 \
      "INSERT INTO saved_games VALUES ('lib_text_time', 0, 'yesterday', 'Text time', '{}')" \
      "INSERT INTO saved_games VALUES ('lib_blob', 0, 1765900000000, 'Blob state', x'7b7d')" \
      "INSERT INTO saved_games VALUES ('lib_deep', 0, 1765900001000, 'Too deep', '$deep')"
    ;;
  foreign-file)
    preferences
    python3 - "$data/saved_games.db" <<'EOF'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript("CREATE TABLE contacts (name TEXT, phone TEXT);"
                 "INSERT INTO contacts VALUES ('Ana', '555-0100');")
db.commit()
EOF
    ;;
  refusing-store)
    preferences
    library 3 \
      "INSERT INTO saved_games VALUES ('lib_preset', 0, 1765700000000, 'My army', '$(white_preset good)')" \
      "CREATE TRIGGER refuse_insert BEFORE INSERT ON saved_games BEGIN SELECT RAISE(ABORT, 'read-only'); END" \
      "CREATE TRIGGER refuse_update BEFORE UPDATE ON saved_games BEGIN SELECT RAISE(ABORT, 'read-only'); END" \
      "CREATE TRIGGER refuse_delete BEFORE DELETE ON saved_games BEGIN SELECT RAISE(ABORT, 'read-only'); END"
    ;;
  unreadable-preset)
    preferences
    library 0 \
      "INSERT INTO saved_games VALUES ('lib_preset', 0, 1765700000000, 'My army', '$(white_preset good)')" \
      "INSERT INTO saved_games VALUES ('lib_broken', 0, 1765700001000, 'Broken', '$(white_preset broken)')"
    ;;
  damaged-mistakes)
    preferences "$(python3 - <<'EOF'
import json
start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
good = {"fen": start, "played": "f3", "bestFrom": 52, "bestTo": 36, "bestPromotion": "promotion",
        "bestNotation": "e4", "bestShare": 0.55, "mark": "blunder", "savedAt": 1765800000000,
        "gameStart": start, "gameMoves": ["f3", "e5"], "ply": 0}
print(json.dumps([good, {"fen": 7}]))
EOF
)"
    ;;
  autosave-fails)
    preferences
    mkdir -p "$data/saved_games.db" "$data/autosave.json"
    ;;
  large-library)
    preferences
    library "${3:-5000}"
    ;;
  *)
    echo "unknown case: $case" >&2
    exit 2
    ;;
esac
echo "$home"
