/*
 * Runs the catalogue generator program, found at the path in ZORVATHAN_CATALOGUE_GENERATOR, as a
 * child process on small JSON message files in a temporary directory. It then checks the program's
 * exit code and its error output. SetUp writes an operations file with one text operation and one
 * integer operation, and an English catalogue with one plain key and those two operations. Each
 * test then writes a translation named xx.json, or rewrites a file, before calling run. Success is
 * shown by the three generated files under out/, failure by a non-zero exit code and a message
 * naming the key and the file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace zorvathan {
namespace {

// Runs the build's catalogue generator on small message files: the checks that keep every
// language's file in line with the English one happen there, before anything compiles.
class CatalogueGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a usable temporary directory no file can be written, so the test stops here.
    ASSERT_TRUE(_dir.isValid());
    write(
        u"operations.json"_qs,
        R"({"greet": [{"name": "name", "type": "text"}], "count": [{"name": "n", "type": "int"}]})");
    write(u"en.json"_qs, R"({"title": "Title", "greet": "Hello {name}", "count": "{n} items"})");
  }

  void write(const QString& name, const QByteArray& content) {
    // QIODevice::WriteOnly truncates, so writing a name again replaces the earlier file, which is
    // how tests swap out what SetUp wrote.
    QFile file(_dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }

  struct Result {
    int exitCode;
    QString errors;
  };

  Result run(const QStringList& languages) {
    QStringList arguments{u"--operations"_qs, _dir.filePath(u"operations.json"_qs), u"--output"_qs,
                          _dir.filePath(u"out"_qs)};
    arguments << languages;
    QProcess process;
    process.start(QString::fromUtf8(ZORVATHAN_CATALOGUE_GENERATOR), arguments);
    // Waits up to 30 seconds; on a timeout this check fails, but the exit code and errors read so
    // far are still returned.
    EXPECT_TRUE(process.waitForFinished(30000));
    // Only standard error is kept, since the error messages the tests look for are written there.
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
  }

  Result runWithTranslation(const QByteArray& translation) {
    // Each call rewrites xx.json, so cases run in a loop never see each other's translation.
    write(u"xx.json"_qs, translation);
    return run(
        {u"en="_qs + _dir.filePath(u"en.json"_qs), u"xx="_qs + _dir.filePath(u"xx.json"_qs)});
  }

  // Removed together with its contents when the fixture is destroyed, generated output included.
  QTemporaryDir _dir;
};

TEST_F(CatalogueGenerator, AcceptsAFaithfulTranslationWithItsOwnWordOrder) {
  // Keys come in a different order, and "{name}!" keeps only the placeholder, yet the generator
  // must accept it because every key and placeholder matches.
  const Result result = runWithTranslation(R"({"title": "T", "count": "{n}", "greet": "{name}!"})");
  EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
  for (const char* output :
       {"message_keys.h", "app_localizations_accessors.inc", "catalogue_tables.cpp"}) {
    EXPECT_TRUE(QFile::exists(_dir.filePath(u"out/"_qs + QString::fromLatin1(output)))) << output;
  }
}

TEST_F(CatalogueGenerator, RejectsFilesThatDoNotMatchTheEnglishOne) {
  const struct {
    const char* what;
    QByteArray translation;
    QString expectedError;
  } cases[] = {
      {"missing key", R"({"title": "T", "greet": "{name}"})", u"key \"count\" is missing"_qs},
      {"extra key", R"({"title": "T", "titel": "T", "greet": "{name}", "count": "{n}"})",
       u"key \"titel\" is not in the English catalogue"_qs},
      {"misspelt placeholder", R"({"title": "T", "greet": "{nmae}", "count": "{n}"})",
       u"key \"greet\" uses the unknown placeholder {nmae}"_qs},
      {"placeholder of another operation", R"({"title": "T", "greet": "{n}", "count": "{n}"})",
       u"key \"greet\" uses the unknown placeholder {n}"_qs},
      {"unclosed placeholder", R"({"title": "T", "greet": "{name", "count": "{n}"})",
       u"key \"greet\" uses the unknown placeholder"_qs},
      {"stray brace", R"({"title": "T", "greet": "{name}}", "count": "{n}"})",
       u"key \"greet\" has a \"}\""_qs},
      {"not a text", R"({"title": 5, "greet": "{name}", "count": "{n}"})",
       u"key \"title\" must be a text"_qs},
      {"duplicate key", R"({"title": "T", "title": "U", "greet": "{name}", "count": "{n}"})",
       u"key \"title\" appears more than once"_qs},
      {"control character", R"({"title": "T\tU", "greet": "{name}", "count": "{n}"})",
       u"key \"title\" holds a control character"_qs},
      {"not JSON", R"({"title": "T",)", u"not valid JSON"_qs},
      {"not an object", R"(["T"])", u"must hold one JSON object"_qs},
  };
  // Each case runs the generator again with the same output directory and a fresh xx.json.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Result result = runWithTranslation(c.translation);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(result.errors.contains(c.expectedError)) << result.errors.toStdString();
    // Every error must also name the file it came from, not only the key.
    EXPECT_TRUE(result.errors.contains(u"xx.json"_qs)) << result.errors.toStdString();
  }
}

TEST_F(CatalogueGenerator, EveryListedLanguageMustHaveItsFile) {
  // "xx=" with nothing after it must be reported as a missing catalogue, while a path to a file
  // never written must be reported as unreadable.
  const Result unnamed = run({u"en="_qs + _dir.filePath(u"en.json"_qs), u"xx="_qs});
  EXPECT_NE(unnamed.exitCode, 0);
  EXPECT_TRUE(unnamed.errors.contains(u"the xx catalogue is missing"_qs))
      << unnamed.errors.toStdString();
  const Result absent =
      run({u"en="_qs + _dir.filePath(u"en.json"_qs), u"xx="_qs + _dir.filePath(u"xx.json"_qs)});
  EXPECT_NE(absent.exitCode, 0);
  EXPECT_TRUE(absent.errors.contains(u"xx.json: cannot be read"_qs)) << absent.errors.toStdString();
}

TEST_F(CatalogueGenerator, OperationsMustBeEnglishKeys) {
  // Replaces the SetUp operations file; "gone" is declared as an operation but has no English
  // text.
  write(u"operations.json"_qs, R"({"greet": [{"name": "name", "type": "text"}], "gone": []})");
  const Result result = run({u"en="_qs + _dir.filePath(u"en.json"_qs)});
  EXPECT_NE(result.exitCode, 0);
  EXPECT_TRUE(result.errors.contains(u"operation \"gone\" is not in the English catalogue"_qs))
      << result.errors.toStdString();
}

}  // namespace
}  // namespace zorvathan
