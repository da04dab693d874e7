/*
 * Tests how a locale or language name becomes one of the supported catalogues.
 * canonicalLanguageCode reduces a name to a bare language code, and isSupportedAppLocale and
 * lookupAppLocalizations accept or reject a locale. resolveAppLocale picks one locale from a list
 * of preferred ones. Together the tests follow the path from the system's preferred locales to the
 * catalogue that gets loaded, including the Arabic catalogue chosen when no preference is
 * supported.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>

#include "catalogue_test_support.h"
#include "l10n/localization_lookup.h"

namespace zorvathan {
namespace {

TEST(CanonicalLanguageCode, DropsCountryAndScriptAndReplacesDeprecatedCodes) {
  const struct {
    const char* name;
    const char* code;
    // False where QLocale itself does not know the name, as with "jw", so only the string form is
    // checked for it.
    bool knownToQLocale;
  } cases[] = {
      {"in", "id", true},    {"in_ID", "id", true},      {"in-ID", "id", true},
      {"iw_IL", "he", true}, {"mo", "ro", true},         {"ji", "yi", true},
      {"jw", "jv", false},   {"pt_BR", "pt", true},      {"pt-PT", "pt", true},
      {"en_GB", "en", true}, {"sr-Latn-RS", "sr", true}, {"de_DE.UTF-8", "de", true},
      {"uk", "uk", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromLatin1(c.name);
    // The string form must reduce to the bare code, whatever country, script, encoding suffix or
    // old code it carries.
    EXPECT_EQ(canonicalLanguageCode(name), QLatin1String(c.code));
    if (c.knownToQLocale) {
      // The QLocale form must reduce to the same code as the string form.
      EXPECT_EQ(canonicalLanguageCode(QLocale(name)), QLatin1String(c.code));
    }
  }
}

TEST(CanonicalLanguageCode, UnknownLanguageIsNotMistakenForEnglish) {
  // QLocale turns an unknown name into the C locale, whose BCP 47 name is "en".
  EXPECT_FALSE(isSupportedAppLocale(QLocale(u"xx"_qs)));
  // Although the C locale is named "en", an unknown name must be rejected rather than served the
  // English catalogue.
  EXPECT_THROW(lookupAppLocalizations(QLocale(u"xx"_qs)), UnsupportedLocaleError);
}

TEST(LocalizationLookup, SupportedLocalesInAnnouncedOrder) {
  // The order is alphabetical by code; the first entry, "ar", is what resolveAppLocale falls back
  // to below.
  EXPECT_EQ(appSupportedLanguageCodes(),
            QStringList({u"ar"_qs, u"bn"_qs, u"en"_qs, u"es"_qs, u"fr"_qs, u"hi"_qs, u"id"_qs,
                         u"pt"_qs, u"ru"_qs, u"uk"_qs, u"ur"_qs}));
}

TEST(LocalizationLookup, LocaleVariantsSelectTheirLanguage) {
  const struct {
    const char* locale;
    const char* code;
    Qt::LayoutDirection direction;
  } cases[] = {
      {"in_ID", "id", Qt::LeftToRight}, {"pt_BR", "pt", Qt::LeftToRight},
      {"pt_PT", "pt", Qt::LeftToRight}, {"en_GB", "en", Qt::LeftToRight},
      {"en_US", "en", Qt::LeftToRight}, {"ar_SA", "ar", Qt::RightToLeft},
      {"ur_PK", "ur", Qt::RightToLeft}, {"ur_IN", "ur", Qt::RightToLeft},
      {"bn_BD", "bn", Qt::LeftToRight}, {"hi", "hi", Qt::LeftToRight},
      {"es_MX", "es", Qt::LeftToRight}, {"fr_CA", "fr", Qt::LeftToRight},
      {"ru_UA", "ru", Qt::LeftToRight}, {"uk_UA", "uk", Qt::LeftToRight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const QLocale locale(QString::fromLatin1(c.locale));
    EXPECT_TRUE(isSupportedAppLocale(locale));
    const AppLocalizations localizations = lookupAppLocalizations(locale);
    EXPECT_EQ(localizations.languageCode(), QLatin1String(c.code));
    EXPECT_EQ(localizations.textDirection(), c.direction);
    // A regional variant must give the very catalogue that its bare code gives.
    EXPECT_EQ(localizations, testing::catalogueOf(QString::fromLatin1(c.code)));
  }
}

TEST(LocalizationLookup, UnsupportedLocaleFailsWithItsName) {
  EXPECT_FALSE(isSupportedAppLocale(QLocale(u"de_DE"_qs)));
  try {
    lookupAppLocalizations(QLocale(u"de_DE"_qs));
    FAIL() << "German has no catalogue";
  } catch (const UnsupportedLocaleError& error) {
    // The message quotes the locale's name as Qt writes it, "de_DE", so the log shows which locale
    // was refused.
    EXPECT_TRUE(std::string(error.what())
                    .starts_with("AppLocalizations.delegate failed to load unsupported locale "
                                 "\"de_DE\"."))
        << error.what();
  }
}

// Traces the rules: for {"de", "pt-BR", "fr"} the exact match "fr" right after beats the
// language-only match "pt", but once "ja" sits between them, as in {"de", "pt-BR", "ja", "fr"},
// "pt" wins.
TEST(ResolveAppLocale, MatchesPreferredLocalesAgainstSupportedOnes) {
  const struct {
    QStringList preferred;
    const char* code;
  } cases[] = {
      {{u"in-ID"_qs}, "id"},
      {{u"pt-BR"_qs}, "pt"},
      {{u"pt-PT"_qs}, "pt"},
      {{u"en-GB"_qs, u"en"_qs}, "en"},
      // Nothing supported: the first supported locale, Arabic.
      {{u"de-DE"_qs}, "ar"},
      {{}, "ar"},
      {{u"de-DE"_qs, u"ja"_qs}, "ar"},
      // The first supported language in preference order wins.
      {{u"de-DE"_qs, u"fr-FR"_qs, u"es-ES"_qs}, "fr"},
      {{u"pt-BR"_qs, u"fr"_qs}, "pt"},
      // A language-only match further down loses to an exact match right after it.
      {{u"de"_qs, u"pt-BR"_qs, u"fr"_qs}, "fr"},
      {{u"de"_qs, u"pt-BR"_qs, u"ja"_qs, u"fr"_qs}, "pt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preferred.join(u',').toStdString());
    EXPECT_EQ(canonicalLanguageCode(resolveAppLocale(c.preferred)), QLatin1String(c.code));
  }
}

TEST(ResolveAppLocale, GermanSystemGetsTheArabicCatalogue) {
  const AppLocalizations arabic = testing::catalogueOf(u"ar"_qs);
  // A German-only preference goes through the fallback and ends in the Arabic catalogue, with
  // right-to-left layout.
  const AppLocalizations chosen = lookupAppLocalizations(resolveAppLocale({u"de-DE"_qs}));
  EXPECT_EQ(chosen, arabic);
  EXPECT_EQ(chosen.textDirection(), Qt::RightToLeft);
}

}  // namespace
}  // namespace zorvathan
