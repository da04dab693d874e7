#include "l10n/localization_lookup.h"

#include <algorithm>
#include <array>
#include <optional>

#include "l10n/catalogue_data.h"

namespace zorvathan {

namespace {

// The two-letter subtags the language subtag registry deprecates in favour of another; QLocale
// applies the same table when it parses a name.
constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 5> deprecatedCodes{{
    {u"in", u"id"},
    {u"iw", u"he"},
    {u"ji", u"yi"},
    {u"jw", u"jv"},
    {u"mo", u"ro"},
}};

bool isRightToLeft(QStringView code) {
  return code == u"ar" || code == u"ur";
}

const l10n_detail::Catalogue* compiledCatalogue(QStringView code) {
  for (const auto* catalogue : l10n_detail::compiledCatalogues) {
    if (QStringView(catalogue->code.data(), static_cast<qsizetype>(catalogue->code.size())) ==
        code) {
      return catalogue;
    }
  }
  return nullptr;
}

struct ParsedName {
  QString languageCode;
  bool languageOnly;
};

ParsedName parseLocaleName(QStringView name) {
  qsizetype end = 0;
  while (end < name.size() && name[end] != u'_' && name[end] != u'-' && name[end] != u'.' &&
         name[end] != u'@') {
    ++end;
  }
  QString language = name.first(end).toString();
  for (const auto& [deprecated, preferred] : deprecatedCodes) {
    if (QStringView(language) ==
        QStringView(deprecated.data(), static_cast<qsizetype>(deprecated.size()))) {
      language = QString::fromUtf16(preferred.data(), static_cast<qsizetype>(preferred.size()));
    }
  }
  return {language, end == name.size()};
}

}  // namespace

const QStringList& appSupportedLanguageCodes() {
  static const QStringList codes{u"ar"_qs, u"bn"_qs, u"en"_qs, u"es"_qs, u"fr"_qs, u"hi"_qs,
                                 u"id"_qs, u"pt"_qs, u"ru"_qs, u"uk"_qs, u"ur"_qs};
  return codes;
}

QString canonicalLanguageCode(const QLocale& locale) {
  // QLocale has already replaced deprecated codes while parsing.
  return QLocale::languageToCode(locale.language());
}

QString canonicalLanguageCode(QStringView localeName) {
  return parseLocaleName(localeName).languageCode;
}

bool isSupportedAppLocale(const QLocale& locale) {
  return appSupportedLanguageCodes().contains(canonicalLanguageCode(locale));
}

AppLocalizations lookupAppLocalizations(const QLocale& locale) {
  const QString code = canonicalLanguageCode(locale);
  if (appSupportedLanguageCodes().contains(code)) {
    if (const auto* catalogue = compiledCatalogue(code)) {
      return makeAppLocalizations(*catalogue,
                                  isRightToLeft(code) ? Qt::RightToLeft : Qt::LeftToRight);
    }
  }
  throw UnsupportedLocaleError(
      "AppLocalizations.delegate failed to load unsupported locale \"" +
      locale.name().toStdString() +
      "\". This is a fault of the catalogue generator, which must build a catalogue for every "
      "supported language.");
}

QLocale resolveAppLocale(const QStringList& preferredLocaleNames) {
  const QStringList& supported = appSupportedLanguageCodes();
  std::optional<QString> languageMatch;
  for (qsizetype i = 0; i < preferredLocaleNames.size(); ++i) {
    const ParsedName preferred = parseLocaleName(preferredLocaleNames[i]);
    const bool isSupported = supported.contains(preferred.languageCode);
    if (isSupported && preferred.languageOnly) return QLocale(preferred.languageCode);
    // A language match of a more preferred locale beats anything less preferred but an exact
    // match of the very next one.
    if (languageMatch) return QLocale(*languageMatch);
    if (!isSupported) continue;
    languageMatch = preferred.languageCode;
    // The first locale is usually the one the user really means, so a language match there
    // settles it unless the next locale has the same language and may match exactly.
    const bool nextHasSameLanguage =
        i + 1 < preferredLocaleNames.size() &&
        parseLocaleName(preferredLocaleNames[i + 1]).languageCode == preferred.languageCode;
    if (i == 0 && !nextHasSameLanguage) return QLocale(*languageMatch);
  }
  return QLocale(languageMatch.value_or(supported.first()));
}

}  // namespace zorvathan
