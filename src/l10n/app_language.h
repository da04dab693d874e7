#pragma once

#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringView>
#include <optional>

namespace zorvathan {

class AppLocalizations;

// One interface language: its code and its name in its own language and script.
struct AppLanguage {
  QString code;
  QString endonym;

  friend bool operator==(const AppLanguage&, const AppLanguage&) = default;
};

// The interface languages in the order of the language picker. The empty code, following the
// system language, is not among them.
const QList<AppLanguage>& appLanguages();

// The codes a stored or chosen language may have.
const QSet<QString>& appLanguageCodes();

// The endonym of the language with exactly this code (case matters); none for any other code,
// the empty one included.
std::optional<QString> appLanguageEndonym(QStringView code);

// The line-height factor for a display text: none (the font's own line height) for languages
// whose scripts need the room (Arabic, Urdu, Devanagari, Bengali), otherwise `height` unchanged.
std::optional<double> displayLineHeight(const QLocale& locale, double height);
std::optional<double> displayLineHeight(const AppLocalizations& localizations, double height);

}  // namespace zorvathan
