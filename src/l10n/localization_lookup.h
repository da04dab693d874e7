#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <stdexcept>

#include "l10n/app_localizations.h"

namespace zorvathan {

// The language codes of the supported locales, in the order the application announces them.
// The order matters: the first one is the fallback when no preferred locale matches.
const QStringList& appSupportedLanguageCodes();

// The language code of a locale with its country and script dropped and a deprecated code
// replaced by the one that superseded it ("in" → "id", "iw" → "he", ...). Catalogues, the
// line-height rule and the site links all compare this code.
QString canonicalLanguageCode(const QLocale& locale);
// The same for a locale name or tag such as "in_ID", "pt-BR" or "de_DE.UTF-8".
QString canonicalLanguageCode(QStringView localeName);

bool isSupportedAppLocale(const QLocale& locale);

// Raised when a catalogue is asked for a language the application does not ship. Through
// resolveAppLocale() this cannot happen; reaching it is a programming fault.
class UnsupportedLocaleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The catalogue of the locale's canonical language. Throws UnsupportedLocaleError for any other
// language.
AppLocalizations lookupAppLocalizations(const QLocale& locale);

// The supported locale to use for a list of preferred locale names (most preferred first, as
// QLocale::uiLanguages() gives them): an exact match on a language-only name wins, then a match
// on the language; with no match at all the first supported locale is used.
QLocale resolveAppLocale(const QStringList& preferredLocaleNames);

}  // namespace zorvathan
