/*
 * Lists the interface languages with their endonyms, builds the set of their codes once, looks up
 * an endonym by code, and picks a line-height factor for display text. Both displayLineHeight
 * overloads reduce their input to a language code and share one rule in lineHeightForLanguage.
 */
#include "l10n/app_language.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_lookup.h"

namespace zorvathan {

namespace {

// The check is an exact match on the code, so "hi" with 1.2 gives none, while "fr" with 1.2 gives
// 1.2.
std::optional<double> lineHeightForLanguage(const QString& canonicalCode, double height) {
  static const QSet<QString> ownLineHeight{u"ar"_qs, u"ur"_qs, u"hi"_qs, u"bn"_qs};
  if (ownLineHeight.contains(canonicalCode)) return std::nullopt;
  return height;
}

}  // namespace

const QList<AppLanguage>& appLanguages() {
  static const QList<AppLanguage> languages{
      {u"en"_qs, u"English"_qs},
      {u"uk"_qs, u"Українська"_qs},
      {u"ru"_qs, u"Русский"_qs},
      {u"hi"_qs, u"हिन्दी"_qs},
      {u"es"_qs, u"Español"_qs},
      {u"pt"_qs, u"Português"_qs},
      {u"id"_qs, u"Bahasa Indonesia"_qs},
      {u"fr"_qs, u"Français"_qs},
      {u"bn"_qs, u"বাংলা"_qs},
      {u"ur"_qs, u"اردو"_qs},
      {u"ar"_qs, u"العربية"_qs},
  };
  return languages;
}

const QSet<QString>& appLanguageCodes() {
  // The set is built from appLanguages() on the first call, so it always holds the same codes as
  // the list.
  static const QSet<QString> codes = [] {
    QSet<QString> result;
    for (const auto& language : appLanguages()) result.insert(language.code);
    return result;
  }();
  return codes;
}

std::optional<QString> appLanguageEndonym(QStringView code) {
  for (const auto& language : appLanguages()) {
    if (language.code == code) return language.endonym;
  }
  return std::nullopt;
}

std::optional<double> displayLineHeight(const QLocale& locale, double height) {
  return lineHeightForLanguage(canonicalLanguageCode(locale), height);
}

std::optional<double> displayLineHeight(const AppLocalizations& localizations, double height) {
  return lineHeightForLanguage(localizations.languageCode(), height);
}

}  // namespace zorvathan
