#include <gtest/gtest.h>

#include <QFont>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>
#include <map>
#include <memory>
#include <set>

#include "catalogue_test_support.h"
#include "l10n/app_localizations.h"

namespace zorvathan {
namespace {

// Lays out every text of a catalogue the way the screens do and looks for glyph 0, the font's
// "missing glyph". With the project's fonts installed, fontconfig's fallback covers the scripts:
// Latin, Cyrillic and Arabic come from DejaVu Sans (Noto Sans for a few symbols), the Urdu letters
// that DejaVu lacks from Noto Kufi Arabic, Devanagari from Noto Sans Devanagari, Bengali from
// Noto Sans Bengali, and the danda from Noto Sans Takri. The fonts used are recorded per language.
class CatalogueGlyphs : public ::testing::TestWithParam<const char*> {
 protected:
  struct Missing {
    QString text;
    QString family;
  };

  // Lays the text out in one line and reports each run that holds a missing glyph.
  static std::vector<Missing> missingGlyphs(QString text, const QFont& font,
                                            Qt::LayoutDirection direction,
                                            std::set<QString>& families) {
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    std::vector<Missing> missing;
    for (const QGlyphRun& run : layout.glyphRuns()) {
      const QString family = run.rawFont().familyName();
      families.insert(family);
      if (run.glyphIndexes().contains(0)) missing.push_back({text, family});
    }
    return missing;
  }
};

TEST_P(CatalogueGlyphs, EveryTextHasItsGlyphs) {
  const AppLocalizations catalogue = testing::catalogueOf(QString::fromLatin1(GetParam()));
  std::vector<QString> texts;
  for (std::size_t i = 0; i < messageKeyCount; ++i) {
    texts.push_back(catalogue.text(static_cast<MessageKey>(i)));
  }
  for (std::size_t i = 0; i < operationKeyCount; ++i) {
    const auto key = static_cast<OperationKey>(i);
    QStringList arguments;
    for (const auto& argument : operationSignatures[i].arguments) {
      arguments << (argument.type == OperationArgumentType::integer ? u"39"_qs : u"Nf3"_qs);
    }
    texts.push_back(catalogue.operation(key, arguments));
  }

  QFont regular = QGuiApplication::font();
  regular.setPointSize(14);
  QFont bold = regular;
  bold.setBold(true);
  bold.setPointSize(22);

  std::set<QString> families;
  std::size_t missingCount = 0;
  for (const QString& text : texts) {
    for (const QFont& font : {regular, bold}) {
      for (const auto& missing : missingGlyphs(text, font, catalogue.textDirection(), families)) {
        if (++missingCount <= 10) {
          ADD_FAILURE() << "missing glyph in " << missing.family.toStdString() << ": "
                        << missing.text.toStdString();
        }
      }
    }
  }
  EXPECT_EQ(missingCount, 0u);
  QStringList used(families.begin(), families.end());
  RecordProperty("fonts", used.join(u", "_qs).toStdString());
  std::cout << GetParam() << ": " << used.join(u", "_qs).toStdString() << '\n';
}

// The check itself must see a character that no installed font has (an unassigned code point).
TEST_F(CatalogueGlyphs, MissingGlyphIsNoticed) {
  std::set<QString> families;
  const QFont font = QGuiApplication::font();
  EXPECT_TRUE(missingGlyphs(u"Schach"_qs, font, Qt::LeftToRight, families).empty());
  EXPECT_FALSE(missingGlyphs(u"Schach \u0378"_qs, font, Qt::LeftToRight, families).empty());
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, CatalogueGlyphs,
                         ::testing::Values("ar", "bn", "en", "es", "fr", "hi", "id", "pt", "ru",
                                           "uk", "ur"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace zorvathan
