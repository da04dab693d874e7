#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <string>
#include <vector>

#include "l10n/localization_lookup.h"

namespace zorvathan {
namespace {

struct Weight {
  int value;
  const char* style;  // the style of the file Qt must pick for it
};

const std::vector<Weight> kWeights = {
    {400, "Regular"}, {600, "SemiBold"}, {700, "Bold"}, {800, "ExtraBold"}};

// Registers the four files once, as start-up does.
class MontserratFonts : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    for (const Weight& weight : kWeights) {
      const int id = QFontDatabase::addApplicationFont(
          QStringLiteral(ZORVATHAN_ASSETS_DIR "/fonts/montserrat_%1.woff").arg(weight.value));
      ASSERT_GE(id, 0) << weight.value;
      EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("Montserrat")))
          << weight.value;
    }
  }

  // Every text of the language, the operations filled with plain arguments, without the
  // symbols (arrows, check marks, play signs) that Montserrat does not draw and that fall back
  // to the system fonts by design.
  static QStringList textsOf(const char* language) {
    const AppLocalizations catalogue =
        lookupAppLocalizations(QLocale(QString::fromLatin1(language)));
    QStringList texts;
    for (std::size_t i = 0; i < messageKeyCount; ++i) {
      texts << catalogue.text(static_cast<MessageKey>(i));
    }
    for (std::size_t i = 0; i < operationKeyCount; ++i) {
      QStringList arguments;
      for (std::size_t a = 0; a < operationSignatures[i].arguments.size(); ++a) arguments << "39";
      texts << catalogue.operation(static_cast<OperationKey>(i), arguments);
    }
    for (QString& text : texts) {
      text.removeIf([](QChar c) {
        return c.category() == QChar::Symbol_Math || c.category() == QChar::Symbol_Other;
      });
    }
    return texts;
  }
};

// Qt uses one file per family and style, so every glyph the language needs must be in that
// file, and each weight must resolve to its own file rather than a neighbour's.
TEST_P(MontserratFonts, EveryTextIsSetInMontserratAtEachWeight) {
  const QStringList texts = textsOf(GetParam());
  for (const Weight& weight : kWeights) {
    QFont font(QStringLiteral("Montserrat"));
    font.setWeight(static_cast<QFont::Weight>(weight.value));
    int failures = 0;
    for (QString text : texts) {
      text.replace(u'\n', QChar::LineSeparator);
      QTextLayout layout(text, font);
      layout.beginLayout();
      while (layout.createLine().isValid()) {
      }
      layout.endLayout();
      for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const bool right = raw.familyName() == u"Montserrat" && raw.styleName() == weight.style &&
                           !run.glyphIndexes().contains(0);
        if (!right && ++failures <= 5) {
          ADD_FAILURE() << weight.value << ": " << raw.familyName().toStdString() << " "
                        << raw.styleName().toStdString() << " for " << text.toStdString();
        }
      }
    }
    EXPECT_EQ(failures, 0) << weight.value;
  }
}

INSTANTIATE_TEST_SUITE_P(LatinAndCyrillicLanguages, MontserratFonts,
                         ::testing::Values("en", "es", "fr", "id", "pt", "ru", "uk"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace zorvathan
