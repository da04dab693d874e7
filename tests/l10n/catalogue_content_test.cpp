/*
 * Compares every language's catalogue with the English one, which sets what each text must carry.
 * The parameterised CatalogueContent fixture runs its checks on all eleven languages: no blank
 * texts, operation arguments in the English order, only ASCII digits, the product name kept,
 * distinct editor buttons, a few texts left in English, and tutorial words that match the game's
 * screens. Three subclasses, run on shorter language lists, add checks that only some languages
 * need: most texts written in the language's own script, guillemet quotation marks, and where
 * arguments go in the sentence. Arguments are made-up strings built from operationSignatures, so
 * each one can be found in the output.
 */
#include <gtest/gtest.h>

#include <QChar>
#include <QLocale>
#include <QSet>
#include <QString>
#include <algorithm>
#include <functional>

#include "catalogue_test_support.h"
#include "l10n/app_localizations.h"

namespace zorvathan {
namespace {

// Every language against the English catalogue, which defines what each text must carry.
class CatalogueContent : public ::testing::TestWithParam<const char*> {
 protected:
  static QString code() { return QString::fromLatin1(GetParam()); }
  // A fresh English catalogue for each test, used as the reference every language is measured
  // against.
  const AppLocalizations english = lookupAppLocalizations(QLocale(u"en"_qs));
};

// Arguments that cannot occur in any text, so that each one can be found in the result.
QStringList sentinelArguments(OperationKey key) {
  QStringList arguments;
  // The table is indexed by the key's numeric value, so operationSignatures must follow
  // OperationKey order.
  const auto& signature = operationSignatures[static_cast<std::size_t>(key)];
  for (std::size_t i = 0; i < signature.arguments.size(); ++i) {
    // Integer arguments become 9876500, 9876501 and so on by position; text arguments become
    // "<arg0>", "<arg1>". Each index gives a different string.
    arguments << (signature.arguments[i].type == OperationArgumentType::integer
                      ? QString::number(9876500 + static_cast<int>(i))
                      : u"<arg%1>"_qs.arg(i));
  }
  return arguments;
}

// The indexes of the arguments in the order they appear in the text.
std::vector<qsizetype> argumentOrder(const QString& text, const QStringList& arguments) {
  // One entry per occurrence. Sorting the pairs orders them by position in the text first.
  std::vector<std::pair<qsizetype, qsizetype>> found;  // position, argument
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    // Each search starts one character past the last hit, so an argument used twice is listed
    // twice, and a dropped argument leaves no entry. For example, "<arg1> then 9876500" gives the
    // order {1, 0}.
    for (qsizetype at = text.indexOf(arguments[i]); at >= 0;
         at = text.indexOf(arguments[i], at + 1)) {
      found.emplace_back(at, i);
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<qsizetype> order;
  for (const auto& [position, argument] : found) order.push_back(argument);
  return order;
}

std::string keyName(MessageKey key) {
  // The names are indexed by the key's numeric value, in the same order as MessageKey.
  return std::string(messageKeyNames[static_cast<std::size_t>(key)]);
}
std::string keyName(OperationKey key) {
  return std::string(operationSignatures[static_cast<std::size_t>(key)].key);
}

// Turns every index from 0 to count-1 into a key, which relies on the keys running from zero
// without gaps.
template <typename Key, typename Visit>
void forEachKey(std::size_t count, Visit visit) {
  for (std::size_t i = 0; i < count; ++i) visit(static_cast<Key>(i));
}

TEST_P(CatalogueContent, NoTextIsEmpty) {
  const AppLocalizations catalogue = testing::catalogueOf(code());
  forEachKey<MessageKey>(messageKeyCount, [&](MessageKey key) {
    EXPECT_FALSE(catalogue.text(key).trimmed().isEmpty()) << keyName(key);
  });
  forEachKey<OperationKey>(operationKeyCount, [&](OperationKey key) {
    // Operations are called with no arguments at all; the result must still hold more than
    // whitespace.
    EXPECT_FALSE(catalogue.operation(key, {}).trimmed().isEmpty()) << keyName(key);
  });
}

TEST_P(CatalogueContent, OperationsInsertTheEnglishArgumentsInTheEnglishOrder) {
  const AppLocalizations catalogue = testing::catalogueOf(code());
  forEachKey<OperationKey>(operationKeyCount, [&](OperationKey key) {
    const QStringList arguments = sentinelArguments(key);
    // The same made-up arguments go to this catalogue and to English, so the two index sequences
    // must match. A translation that swaps, repeats or drops an argument fails here.
    const QString text = catalogue.operation(key, arguments);
    EXPECT_EQ(argumentOrder(text, arguments),
              argumentOrder(english.operation(key, arguments), arguments))
        << keyName(key) << ": " << text.toStdString();
  });
}

TEST_P(CatalogueContent, DigitsAreAscii) {
  const AppLocalizations catalogue = testing::catalogueOf(code());
  // True for any character above 0x7f that Qt counts as a digit, such as Arabic-Indic or
  // Devanagari digits; ASCII 0 to 9 never trigger it.
  const auto nonAsciiDigit = [](const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() > 0x7f && c.isDigit(); });
  };
  forEachKey<MessageKey>(messageKeyCount, [&](MessageKey key) {
    EXPECT_FALSE(nonAsciiDigit(catalogue.text(key))) << keyName(key);
  });
  forEachKey<OperationKey>(operationKeyCount, [&](OperationKey key) {
    // The made-up arguments are plain ASCII, so any non-ASCII digit found here comes from the
    // catalogue text itself.
    EXPECT_FALSE(nonAsciiDigit(catalogue.operation(key, sentinelArguments(key)))) << keyName(key);
  });
}

TEST_P(CatalogueContent, ProductNameStaysInLatinLetters) {
  const AppLocalizations catalogue = testing::catalogueOf(code());
  forEachKey<MessageKey>(messageKeyCount, [&](MessageKey key) {
    // Only keys whose English text names the product are checked, and the translation must keep
    // the name in Latin letters.
    if (english.text(key).contains(u"Zorvathan"_qs)) {
      EXPECT_TRUE(catalogue.text(key).contains(u"Zorvathan"_qs)) << keyName(key);
    }
  });
  // The loop above covers message texts only, so the one operation that names the product is
  // checked on its own.
  EXPECT_TRUE(catalogue.linuxUpdateAvailableBody(u"1.3.2"_qs).contains(u"Zorvathan"_qs));
}

// The position editor shows these buttons side by side; two alike would leave a player
// guessing which one empties the board and which one picks the eraser.
TEST_P(CatalogueContent, TheEditorsButtonsReadDifferently) {
  const AppLocalizations catalogue = testing::catalogueOf(code());
  // Runs twice, once for each primary button, each time together with the same five other buttons.
  for (const QString& primary : {catalogue.continueWithBlack(), catalogue.startSetup()}) {
    const QStringList shown{catalogue.reset(),           catalogue.clearBoard(),
                            catalogue.setupPresetOpen(), catalogue.setupPresetAdd(),
                            primary,                     catalogue.setupPresetErase()};
    // A set drops duplicates, so its size equals the list's size only when all six texts differ.
    EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()).size(), shown.size())
        << shown.join(u" | "_qs).toStdString();
  }
}

TEST_P(CatalogueContent, TextsThatStayInEnglish) {
  const AppLocalizations catalogue = testing::catalogueOf(code());
  // In these languages the AI label stays "AI"; other languages may translate it.
  if (QStringList{u"bn"_qs, u"hi"_qs, u"id"_qs, u"ur"_qs}.contains(code())) {
    EXPECT_EQ(catalogue.aiLabel(), u"AI"_qs);
  }
  // French, Indonesian and Portuguese keep "OK" as it is.
  if (QStringList{u"fr"_qs, u"id"_qs, u"pt"_qs}.contains(code())) {
    EXPECT_EQ(catalogue.ok(), u"OK"_qs);
  }
}

// Where the tutorial names what a screen of the game shows, it uses that screen's words: the
// Analysis tab repeats the game's Analysis status, and so on.
TEST_P(CatalogueContent, TheTutorialRepeatsTheGamesOwnWords) {
  const AppLocalizations c = testing::catalogueOf(code());
  // Each pair is a tutorial text and the game text it must repeat exactly.
  const std::pair<QString, QString> pairs[] = {
      {c.onboardingTabAnalysis(), c.analysisStatus()},
      {c.onboardingTabNetwork(), c.lanNetworkChecklistTitle()},
      {c.onboardingSetupBadgeBudget(), c.onboardingModeExpandedTag1()},
      {c.onboardingModeExpandedTag2(), c.pieceZorvathan()},
      {c.onboardingModeExpandedTag3(), c.pieceArchbishop()},
      {c.onboardingModeExpandedTag4(), c.pieceChancellor()},
  };
  // Compared as std::string so that a failure prints both texts in a readable form.
  for (const auto& [tutorial, game] : pairs) EXPECT_EQ(tutorial.toStdString(), game.toStdString());
}

// Same fixture, run only on the translations, so English is never measured against itself.
class TranslatedCatalogue : public CatalogueContent {};

// A file of the wrong language, or one left mostly in English, would pass every key check.
TEST_P(TranslatedCatalogue, WrittenInTheLanguagesScript) {
  const AppLocalizations catalogue = testing::catalogueOf(code());
  // Latin is the default script; the branches below switch it for languages written in another
  // script.
  std::function<bool(QChar)> inScript = [](QChar c) { return c.script() == QChar::Script_Latin; };
  if (code() == u"ar" || code() == u"ur") {
    inScript = [](QChar c) { return c.script() == QChar::Script_Arabic; };
  } else if (code() == u"hi") {
    inScript = [](QChar c) { return c.script() == QChar::Script_Devanagari; };
  } else if (code() == u"bn") {
    inScript = [](QChar c) { return c.script() == QChar::Script_Bengali; };
  } else if (code() == u"ru" || code() == u"uk") {
    inScript = [](QChar c) { return c.script() == QChar::Script_Cyrillic; };
  }
  std::size_t inOwnScript = 0;
  std::size_t sameAsEnglish = 0;
  forEachKey<MessageKey>(messageKeyCount, [&](MessageKey key) {
    const QString text = catalogue.text(key);
    if (std::any_of(text.begin(), text.end(), inScript)) ++inOwnScript;
    if (text == english.text(key)) ++sameAsEnglish;
  });
  // Integer division: with 200 message keys, at least 180 texts must contain a letter of the
  // script, and at most 20 may equal the English text.
  EXPECT_GE(inOwnScript, messageKeyCount * 9 / 10);
  EXPECT_LE(sameAsEnglish, messageKeyCount / 10);

  // Ukrainian and Russian share a script but not all their letters.
  const QString ukrainianOnly = u"іїєґІЇЄҐ"_qs;
  // Letters used in one of the two languages and not in the other.
  const QString russianOnly = u"ыэъёЫЭЪЁ"_qs;
  std::size_t withUkrainianLetters = 0;
  std::size_t withRussianLetters = 0;
  forEachKey<MessageKey>(messageKeyCount, [&](MessageKey key) {
    const QString text = catalogue.text(key);
    const auto has = [&](const QString& letters) {
      return std::any_of(text.begin(), text.end(), [&](QChar c) { return letters.contains(c); });
    };
    if (has(ukrainianOnly)) ++withUkrainianLetters;
    if (has(russianOnly)) ++withRussianLetters;
  });
  // Ukrainian needs at least one Ukrainian-only letter and no Russian-only letter, and Russian the
  // reverse. Other languages count these letters but are not checked.
  if (code() == u"uk") {
    EXPECT_GT(withUkrainianLetters, 0u);
    EXPECT_EQ(withRussianLetters, 0u);
  }
  if (code() == u"ru") {
    EXPECT_EQ(withUkrainianLetters, 0u);
    EXPECT_GT(withRussianLetters, 0u);
  }
}

// French, Spanish, Russian and Ukrainian quote with « ».
class GuillemetCatalogue : public CatalogueContent {};

TEST_P(GuillemetCatalogue, QuotationMarksOfTheLanguage) {
  const AppLocalizations catalogue = testing::catalogueOf(code());
  // Texts that quote a move or a FEN example; each must hold both « and ».
  const QString quoted[] = {
      catalogue.playFromFenPlaceholder(),
      catalogue.onboardingEtudeOne(),
      catalogue.playFromFenErrorUnreadableMove(3, u"Zz9"_qs),
      catalogue.playFromFenErrorIllegalMove(3, u"Zz9"_qs),
      catalogue.playFromFenErrorAmbiguousMove(3, u"Zz9"_qs),
  };
  for (const QString& text : quoted) {
    EXPECT_TRUE(text.contains(u'«') && text.contains(u'»')) << text.toStdString();
  }
}

// Word-order differences of some languages that a translation must keep.
class ReorderingCatalogue : public CatalogueContent {};

TEST_P(ReorderingCatalogue, ArgumentPlacementOfTheLanguage) {
  const AppLocalizations catalogue = testing::catalogueOf(code());
  const QString move = u"Nf3"_qs;
  // In Bengali, Hindi and Urdu the countdown number and the move come first in the sentence.
  if (QStringList{u"bn"_qs, u"hi"_qs, u"ur"_qs}.contains(code())) {
    EXPECT_TRUE(catalogue.matchPausedCountdown(45).startsWith(u"45"_qs));
    EXPECT_TRUE(catalogue.mistakePuzzleChecking(move).startsWith(move));
  }
  if (code() == u"bn") {
    for (const QString& text : {catalogue.playFromFenErrorUnreadableMove(12, move),
                                catalogue.playFromFenErrorIllegalMove(12, move),
                                catalogue.playFromFenErrorAmbiguousMove(12, move)}) {
      EXPECT_TRUE(text.startsWith(u"12"_qs)) << text.toStdString();
    }
    // The counting word joins the number.
    const QString pieces = catalogue.setupPresetPieceCount(16);
    // Index 2 is the character right after "16"; it must not be a space, so the counting word is
    // joined to the number.
    EXPECT_TRUE(pieces.startsWith(u"16"_qs) && !pieces.at(2).isSpace()) << pieces.toStdString();
    const QString moves = catalogue.savedGameMoveLine(u"mode"_qs, 41);
    const auto at = moves.indexOf(u"41"_qs);
    ASSERT_GE(at, 0);
    // At+2 is the character after "41". The check passes if "41" ends the text, and fails only if
    // a space follows it.
    EXPECT_FALSE(at + 2 < moves.size() && moves.at(at + 2).isSpace()) << moves.toStdString();
  }
  if (code() == u"ar") {
    const QString name = u"Mira"_qs;
    for (const QString& text : {catalogue.lanPausedByPeer(name), catalogue.lanResumedByPeer(name),
                                catalogue.lanDrawOfferDeclined(name)}) {
      // In Arabic the name must sit inside the sentence, never at its start or end.
      EXPECT_FALSE(text.startsWith(name) || text.endsWith(name)) << text.toStdString();
    }
  }
}

// The name generator turns each language code into the test's suffix, so a failure names its
// language, as in CatalogueContent.NoTextIsEmpty/ar.
INSTANTIATE_TEST_SUITE_P(AllLanguages, CatalogueContent,
                         ::testing::Values("ar", "bn", "en", "es", "fr", "hi", "id", "pt", "ru",
                                           "uk", "ur"),
                         [](const auto& info) { return std::string(info.param); });
// English is left out, since it could never differ from itself.
INSTANTIATE_TEST_SUITE_P(Translations, TranslatedCatalogue,
                         ::testing::Values("ar", "bn", "es", "fr", "hi", "id", "pt", "ru", "uk",
                                           "ur"),
                         [](const auto& info) { return std::string(info.param); });
INSTANTIATE_TEST_SUITE_P(Guillemets, GuillemetCatalogue, ::testing::Values("es", "fr", "ru", "uk"),
                         [](const auto& info) { return std::string(info.param); });
INSTANTIATE_TEST_SUITE_P(Reordering, ReorderingCatalogue, ::testing::Values("ar", "bn", "hi", "ur"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace zorvathan
