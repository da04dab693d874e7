#pragma once

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/settings/app_themes.h"
#include "core/settings/board_themes.h"

namespace zorvathan {

class PreferencesStore;

// Piece image sets, in picker order.
const QStringList& sortedPieceThemes();
// The image folder of a piece theme: its name in lower case with blanks as "_".
QString pieceThemeFolder(const QString& pieceTheme);
// The version whose what's-new notes this build shows.
QString currentWhatsNewVersion();

// The user's settings, mirrored in the preferences store. Setters change the field first, so
// readers see the new value at once, then write; store errors reach the caller of the setter.
// A choice whose write fails goes back to what the store holds, so what is shown is what the
// next start reads. A marker of what the user has seen (the tutorial, the news, a dismissed
// update) keeps its new value for this run even so: putting it back would show the same screen
// again at once.
class UserPreferences {
 public:
  // Without a store the process-wide one is used, fetched by load or the first setter.
  explicit UserPreferences(PreferencesStore* store = nullptr);

  const QString& pieceTheme() const { return _pieceTheme; }
  const QString& themeName() const { return _themeName; }
  const QString& boardThemeName() const { return _boardThemeName; }
  bool soundEnabled() const { return _soundEnabled; }
  bool showHints() const { return _showHints; }
  bool enableRotation() const { return _enableRotation; }
  bool keepScreenAwakeDuringGames() const { return _keepScreenAwakeDuringGames; }
  bool evaluationDuringGame() const { return _evaluationDuringGame; }
  bool multiThreadedEngine() const { return _multiThreadedEngine; }
  bool hasSeenOnboarding() const { return _hasSeenOnboarding; }
  const QString& languageCode() const { return _languageCode; }
  const QString& lastSeenWhatsNewVersion() const { return _lastSeenWhatsNewVersion; }
  const QString& dismissedLinuxUpdateVersion() const { return _dismissedLinuxUpdateVersion; }

  // Called after the load and after each change.
  std::function<void()> onChanged;

  int themeIndex() const;
  const AppTheme& theme() const;
  int boardThemeIndex() const;
  const BoardTheme& boardTheme() const;
  int pieceThemeIndex() const;
  // None lets the system's locale decide.
  std::optional<QLocale> locale() const;

  QCoro::Task<> load();
  QCoro::Task<> setTheme(int index);
  QCoro::Task<> setBoardTheme(int index);
  QCoro::Task<> setPieceTheme(int index);
  QCoro::Task<> setLanguageCode(QString code);
  QCoro::Task<> setSoundEnabled(bool value);
  QCoro::Task<> setShowHints(bool value);
  QCoro::Task<> setEnableRotation(bool value);
  QCoro::Task<> setKeepScreenAwakeDuringGames(bool value);
  QCoro::Task<> setEvaluationDuringGame(bool value);
  QCoro::Task<> setMultiThreadedEngine(bool value);
  QCoro::Task<> setHasSeenOnboarding();
  QCoro::Task<> setLastSeenWhatsNewVersion();
  QCoro::Task<> setDismissedLinuxUpdateVersion(QString version);
  QCoro::Task<> resetToDefaults();

 private:
  PreferencesStore& ensureStore();
  // The user's choices (themes, switches, language) as the store holds them.
  void readChoices(const PreferencesStore& store);
  // Runs a write of choices; when it fails, the choices go back to the stored ones.
  template <typename Write>
  void writeChoices(Write&& write);
  void notifyChanged();
  QCoro::Task<> setName(QString& field, const QString& value, const QString& key);
  QCoro::Task<> setSwitch(bool& field, bool value, const QString& key);
  QCoro::Task<> setMarker(QString& field, const QString& value, const QString& key);
  QCoro::Task<> setMarker(bool& field, bool value, const QString& key);

  PreferencesStore* _storeSource = nullptr;
  PreferencesStore* _store = nullptr;

  QString _pieceTheme;
  QString _themeName;
  QString _boardThemeName;
  bool _soundEnabled = true;
  bool _showHints = true;
  bool _enableRotation = true;
  bool _keepScreenAwakeDuringGames = true;
  bool _evaluationDuringGame = true;
  bool _multiThreadedEngine = true;
  bool _hasSeenOnboarding = false;
  QString _languageCode;
  QString _lastSeenWhatsNewVersion;
  QString _dismissedLinuxUpdateVersion;
};

}  // namespace zorvathan
