/*
 * Keeps the user's choices in memory and mirrors them into a PreferencesStore under fixed keys.
 * load reads every value, migrates an older single theme name into separate application and board
 * theme names, then tidies the file. Setters change the field, call onChanged and write the one
 * key. Theme, language and switch writes go through writeChoices, which rolls back to the stored
 * values on a store error; the marker setters write directly.
 */
#include "core/settings/user_preferences.h"

#include "core/platform/preferences_store.h"
#include "l10n/app_language.h"

namespace zorvathan {

namespace {

// Each default must name an entry of appThemes, boardThemes or sortedPieceThemes; otherwise index
// lookups fall back to position 0.
const QString defaultThemeName = QStringLiteral("Ocean");
const QString defaultBoardThemeName = QStringLiteral("Mahogany");
const QString defaultPieceTheme = QStringLiteral("Classic Gradient");

// These strings are the stored keys, and renaming one leaves values saved under the old key
// unread.
const QString keyPieceTheme = QStringLiteral("pieceTheme");
const QString keyThemeName = QStringLiteral("themeName");
const QString keyBoardThemeName = QStringLiteral("boardThemeName");
const QString keySoundEnabled = QStringLiteral("soundEnabled");
const QString keyShowHints = QStringLiteral("showHints");
const QString keyEnableRotation = QStringLiteral("enableRotation");
const QString keyKeepScreenAwake = QStringLiteral("keepScreenAwakeDuringGames");
const QString keyEvaluationDuringGame = QStringLiteral("evaluationDuringGame");
const QString keyMultiThreadedEngine = QStringLiteral("multiThreadedEngine");
const QString keyHasSeenOnboarding = QStringLiteral("hasSeenOnboarding");
const QString keyLanguageCode = QStringLiteral("languageCode");
const QString keyLastSeenWhatsNew = QStringLiteral("lastSeenWhatsNewVersion");
const QString keyDismissedLinuxUpdate = QStringLiteral("dismissedLinuxUpdateVersion");
const QString keyLiveReview = QStringLiteral("liveReview");

bool isAppLanguageCode(const QString& code) {
  return appLanguageCodes().contains(code);
}

bool isAppThemeName(const QString& name) {
  for (const AppTheme& t : appThemes()) {
    if (t.name == name) return true;
  }
  return false;
}

bool isBoardThemeName(const QString& name) {
  for (const BoardTheme& t : boardThemes()) {
    if (t.name == name) return true;
  }
  return false;
}

// The old single theme name split into an application theme and a board theme.
QString migratedAppThemeName(const std::optional<QString>& stored) {
  if (!stored) return defaultThemeName;
  if (isAppThemeName(*stored)) return *stored;
  // For example, a stored "Warm Tan" becomes the application theme "Walnut" here, while
  // migratedBoardThemeName turns it into the board "Classic". An unknown name gives the default.
  if (*stored == u"Warm Tan" || *stored == u"Classic") return QStringLiteral("Walnut");
  if (*stored == u"Jargon Jade") return QStringLiteral("Emerald");
  return defaultThemeName;
}

// Used only when no board name is stored. A stored "Ocean" stays "Ocean" because a board of that
// name exists, while "Sky" has no board and gives the default board.
QString migratedBoardThemeName(const std::optional<QString>& stored) {
  if (!stored) return defaultBoardThemeName;
  if (isBoardThemeName(*stored)) return *stored;
  if (*stored == u"Warm Tan") return QStringLiteral("Classic");
  if (*stored == u"Jargon Jade") return QStringLiteral("Emerald");
  return defaultBoardThemeName;
}

}  // namespace

const QStringList& sortedPieceThemes() {
  // This order defines the index that pieceThemeIndex returns and setPieceTheme takes.
  static const QStringList themes{QStringLiteral("Classic Gradient"), QStringLiteral("Classic")};
  return themes;
}

// Lower-cases and replaces spaces, so "Classic Gradient" gives "classic_gradient".
QString pieceThemeFolder(const QString& pieceTheme) {
  return pieceTheme.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString currentWhatsNewVersion() {
  return QStringLiteral("1.3.1");
}

// Only keeps the store pointer, which may be null. Nothing is read until load, so the fields hold
// their defaults before then.
UserPreferences::UserPreferences(PreferencesStore* store)
    : _storeSource(store),
      _pieceTheme(defaultPieceTheme),
      _themeName(defaultThemeName),
      _boardThemeName(defaultBoardThemeName) {}

// Resolves the store once, on first need: the one passed in, or the shared instance when none was
// passed.
PreferencesStore& UserPreferences::ensureStore() {
  if (!_store) _store = _storeSource ? _storeSource : &PreferencesStore::instance();
  return *_store;
}

void UserPreferences::notifyChanged() {
  if (onChanged) onChanged();
}

int UserPreferences::themeIndex() const {
  const auto& themes = appThemes();
  for (int i = 0; i < int(themes.size()); ++i) {
    if (themes[i].name == _themeName) return i;
  }
  return 0;
}

const AppTheme& UserPreferences::theme() const {
  return appThemes()[themeIndex()];
}

// _boardThemeName can hold any stored string unchecked, so the fallback to 0 is reachable here.
int UserPreferences::boardThemeIndex() const {
  const auto& themes = boardThemes();
  for (int i = 0; i < int(themes.size()); ++i) {
    if (themes[i].name == _boardThemeName) return i;
  }
  return 0;
}

const BoardTheme& UserPreferences::boardTheme() const {
  return boardThemes()[boardThemeIndex()];
}

int UserPreferences::pieceThemeIndex() const {
  // indexOf gives -1 for a name not in the list, and max turns that into 0.
  return std::max(0, int(sortedPieceThemes().indexOf(_pieceTheme)));
}

std::optional<QLocale> UserPreferences::locale() const {
  // An empty or unsupported code yields no locale.
  if (!isAppLanguageCode(_languageCode)) return std::nullopt;
  return QLocale(_languageCode);
}

// Reads only the user-adjustable choices. writeChoices reuses this to roll back, so markers such
// as onboarding, read only in load, keep their in-memory values after a rollback.
void UserPreferences::readChoices(const PreferencesStore& store) {
  const std::optional<QString> storedTheme = store.getString(keyThemeName);
  const std::optional<QString> storedBoard = store.getString(keyBoardThemeName);
  _themeName = migratedAppThemeName(storedTheme);
  // A stored board name is taken as is; only when none is stored is it derived from the old theme
  // name.
  _boardThemeName = storedBoard ? *storedBoard : migratedBoardThemeName(storedTheme);

  const std::optional<QString> storedPiece = store.getString(keyPieceTheme);
  _pieceTheme =
      storedPiece && sortedPieceThemes().contains(*storedPiece) ? *storedPiece : defaultPieceTheme;

  // Missing booleans default to true, matching resetToDefaults.
  _soundEnabled = store.getBool(keySoundEnabled).value_or(true);
  _showHints = store.getBool(keyShowHints).value_or(true);
  _enableRotation = store.getBool(keyEnableRotation).value_or(true);
  _keepScreenAwakeDuringGames = store.getBool(keyKeepScreenAwake).value_or(true);
  _evaluationDuringGame = store.getBool(keyEvaluationDuringGame).value_or(true);
  _multiThreadedEngine = store.getBool(keyMultiThreadedEngine).value_or(true);
  _languageCode = store.getString(keyLanguageCode).value_or(QString());
}

template <typename Write>
void UserPreferences::writeChoices(Write&& write) {
  PreferencesStore& store = ensureStore();
  // On a store error the choices are reread from the store, listeners are told again so screens
  // show the stored state, and the error then propagates to the caller.
  try {
    write(store);
  } catch (const PreferencesStoreError&) {
    readChoices(store);
    notifyChanged();
    throw;
  }
}

QCoro::Task<> UserPreferences::load() {
  PreferencesStore& store = ensureStore();
  readChoices(store);
  _hasSeenOnboarding = store.getBool(keyHasSeenOnboarding).value_or(false);
  _lastSeenWhatsNewVersion = store.getString(keyLastSeenWhatsNew).value_or(QString());
  _dismissedLinuxUpdateVersion = store.getString(keyDismissedLinuxUpdate).value_or(QString());
  notifyChanged();

  // Tidying the file comes after every value is read: a write that fails here changes nothing
  // shown, the file keeps what it had and the next start reads the same.
  store.remove(keyLiveReview);
  // A file holding only the theme key gets both migrated names written, so later starts read the
  // board key directly.
  if (store.getString(keyThemeName) && !store.getString(keyBoardThemeName)) {
    store.setString(keyThemeName, _themeName);
    store.setString(keyBoardThemeName, _boardThemeName);
  }
  co_return;
}

QCoro::Task<> UserPreferences::setName(QString& field, const QString& value, const QString& key) {
  // An unchanged value returns without notifying or writing. Otherwise memory and listeners change
  // first and the write follows; if the write fails, writeChoices reverts both.
  if (field == value) co_return;
  field = value;
  notifyChanged();
  writeChoices([&](PreferencesStore& store) { store.setString(key, value); });
}

// Writes even when the value is unchanged, and notifies only after a successful write. On failure,
// writeChoices has already notified and the throw skips the call below.
QCoro::Task<> UserPreferences::setSwitch(bool& field, bool value, const QString& key) {
  field = value;
  writeChoices([&](PreferencesStore& store) { store.setBool(key, value); });
  notifyChanged();
  co_return;
}

// Writes directly rather than through writeChoices, so if the store throws, the field keeps the
// new value and the error reaches the caller.
QCoro::Task<> UserPreferences::setMarker(QString& field, const QString& value, const QString& key) {
  if (field == value) co_return;
  PreferencesStore& store = ensureStore();
  field = value;
  notifyChanged();
  store.setString(key, value);
}

QCoro::Task<> UserPreferences::setMarker(bool& field, bool value, const QString& key) {
  PreferencesStore& store = ensureStore();
  field = value;
  notifyChanged();
  store.setBool(key, value);
  co_return;
}

QCoro::Task<> UserPreferences::setTheme(int index) {
  const auto& themes = appThemes();
  // An out-of-range index does nothing.
  if (index < 0 || index >= int(themes.size())) co_return;
  co_await setName(_themeName, themes[index].name, keyThemeName);
}

QCoro::Task<> UserPreferences::setBoardTheme(int index) {
  const auto& themes = boardThemes();
  if (index < 0 || index >= int(themes.size())) co_return;
  co_await setName(_boardThemeName, themes[index].name, keyBoardThemeName);
}

QCoro::Task<> UserPreferences::setPieceTheme(int index) {
  const auto& themes = sortedPieceThemes();
  if (index < 0 || index >= themes.size()) co_return;
  co_await setName(_pieceTheme, themes[index], keyPieceTheme);
}

QCoro::Task<> UserPreferences::setLanguageCode(QString code) {
  // An unknown code is stored as the empty string rather than rejected.
  if (!isAppLanguageCode(code)) code.clear();
  co_await setName(_languageCode, code, keyLanguageCode);
}

QCoro::Task<> UserPreferences::setSoundEnabled(bool value) {
  co_await setSwitch(_soundEnabled, value, keySoundEnabled);
}

QCoro::Task<> UserPreferences::setShowHints(bool value) {
  co_await setSwitch(_showHints, value, keyShowHints);
}

QCoro::Task<> UserPreferences::setEnableRotation(bool value) {
  co_await setSwitch(_enableRotation, value, keyEnableRotation);
}

QCoro::Task<> UserPreferences::setKeepScreenAwakeDuringGames(bool value) {
  co_await setSwitch(_keepScreenAwakeDuringGames, value, keyKeepScreenAwake);
}

QCoro::Task<> UserPreferences::setEvaluationDuringGame(bool value) {
  co_await setSwitch(_evaluationDuringGame, value, keyEvaluationDuringGame);
}

QCoro::Task<> UserPreferences::setMultiThreadedEngine(bool value) {
  co_await setSwitch(_multiThreadedEngine, value, keyMultiThreadedEngine);
}

QCoro::Task<> UserPreferences::setHasSeenOnboarding() {
  co_await setMarker(_hasSeenOnboarding, true, keyHasSeenOnboarding);
}

QCoro::Task<> UserPreferences::setLastSeenWhatsNewVersion() {
  co_await setMarker(_lastSeenWhatsNewVersion, currentWhatsNewVersion(), keyLastSeenWhatsNew);
}

QCoro::Task<> UserPreferences::setDismissedLinuxUpdateVersion(QString version) {
  co_await setMarker(_dismissedLinuxUpdateVersion, version, keyDismissedLinuxUpdate);
}

// Memory and listeners change first, then every key is written in one writeChoices call. A failure
// partway through restores whatever the store then holds, including keys already rewritten.
QCoro::Task<> UserPreferences::resetToDefaults() {
  _themeName = defaultThemeName;
  _boardThemeName = defaultBoardThemeName;
  _pieceTheme = defaultPieceTheme;
  _soundEnabled = _showHints = _enableRotation = _keepScreenAwakeDuringGames =
      _evaluationDuringGame = _multiThreadedEngine = true;
  _languageCode.clear();
  notifyChanged();

  writeChoices([this](PreferencesStore& store) {
    store.setString(keyThemeName, _themeName);
    store.setString(keyBoardThemeName, _boardThemeName);
    store.setString(keyPieceTheme, _pieceTheme);
    for (const QString& key : {keySoundEnabled, keyShowHints, keyEnableRotation, keyKeepScreenAwake,
                               keyEvaluationDuringGame, keyMultiThreadedEngine}) {
      store.setBool(key, true);
    }
    store.setString(keyLanguageCode, _languageCode);
  });
  co_return;
}

}  // namespace zorvathan
