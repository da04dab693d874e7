/*
 * Checks the language picker's list of languages and endonyms, that its codes match the supported
 * locale codes, that endonym lookup takes only exact codes, and which locales keep their font's
 * own line height.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "catalogue_test_support.h"
#include "l10n/app_language.h"
#include "l10n/localization_lookup.h"

namespace zorvathan {
namespace {

TEST(AppLanguage, PickerOrderAndEndonyms) {
  const QList<AppLanguage> expected{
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
  // A QList comparison, so the picker's order is checked as well as its contents.
  EXPECT_EQ(appLanguages(), expected);
}

TEST(AppLanguage, CodesAreExactlyTheSupportedLocales) {
  const QStringList& supported = appSupportedLanguageCodes();
  // Compared as sets, so the order of the supported list does not matter, only which codes it
  // holds.
  EXPECT_EQ(appLanguageCodes(), QSet<QString>(supported.begin(), supported.end()));
  EXPECT_FALSE(appLanguageCodes().contains(u"de"_qs));
  EXPECT_FALSE(appLanguageCodes().contains(QString()));
}

// The lookup takes no alias and ignores no case: "EN", an empty code, a code that is not listed,
// and "in" all give nullopt.
TEST(AppLanguage, EndonymNeedsTheExactCode) {
  EXPECT_EQ(appLanguageEndonym(u"en"), u"English"_qs);
  EXPECT_EQ(appLanguageEndonym(u"ar"), u"العربية"_qs);
  EXPECT_EQ(appLanguageEndonym(u"EN"), std::nullopt);
  EXPECT_EQ(appLanguageEndonym(u""), std::nullopt);
  EXPECT_EQ(appLanguageEndonym(u"de"), std::nullopt);
  EXPECT_EQ(appLanguageEndonym(u"in"), std::nullopt);
}

// For the Arabic, Urdu, Hindi and Bengali locales displayLineHeight gives nullopt, meaning the
// font's own line height is kept; every other locale gets back the factor it passed in.
TEST(DisplayLineHeight, ScriptsThatNeedRoomKeepTheFontsOwn) {
  const struct {
    const char* locale;
    bool ownLineHeight;
  } cases[] = {
      {"en", false},   {"en_GB", false}, {"ru", false},   {"in_ID", false}, {"id", false},
      {"uk", false},   {"fr", false},    {"de", false},   {"ar", true},     {"ar_SA", true},
      {"ur_PK", true}, {"hi_IN", true},  {"bn_BD", true}, {"bn_IN", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const QLocale locale(QString::fromLatin1(c.locale));
    const auto height = displayLineHeight(locale, 1.1);
    if (c.ownLineHeight) {
      EXPECT_EQ(height, std::nullopt);
    } else {
      EXPECT_EQ(height, 1.1);
    }
    // The catalogue form is checked only for locales whose canonical code is an app language, so
    // "de" skips this step.
    if (!appLanguageCodes().contains(canonicalLanguageCode(locale))) continue;
    EXPECT_EQ(displayLineHeight(testing::catalogueOf(canonicalLanguageCode(locale)), 1.05),
              c.ownLineHeight ? std::nullopt : std::optional(1.05));
  }
}

}  // namespace
}  // namespace zorvathan
