// Build-time tool: compiles the JSON message files into C++ tables and typed accessors.
//
// Usage: catalogue_generator --operations FILE --output DIR CODE=FILE...
//
// The English file defines the key set and its order; every other language must have exactly the
// same keys. Operations (keys with arguments) take their argument names and types from the
// operations file and write them as {name} in their texts. Any problem is reported with the file
// and the key, and nothing is written.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

enum class ArgumentType { integer, text };

struct Argument {
  std::string name;
  ArgumentType type;
};

struct Operation {
  std::string key;
  std::vector<Argument> arguments;
};

// One piece of an operation's text: a literal, then the argument with this index (or none).
struct Part {
  std::string literal;
  int argument = -1;
};

struct Language {
  std::string code;
  std::string path;
  std::map<std::string, std::string> texts;
  std::map<std::string, std::vector<Part>> templates;
};

std::vector<std::string> errors;

void fail(const std::string& message) {
  errors.push_back(message);
}

bool isIdentifier(const std::string& name) {
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
    return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

// Keys that are words of the language get a trailing underscore in code.
std::string cppName(const std::string& name) {
  static const std::set<std::string> reserved = {
      "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
      "case", "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept",
      "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await",
      "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast",
      "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto",
      "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
      "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register",
      "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
      "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local",
      "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using",
      "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
      // Members of AppLocalizations itself.
      "text", "operation", "languageCode", "textDirection"};
  return reserved.count(name) ? name + "_" : name;
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Parses one JSON object of texts, keeping the key order and refusing duplicate keys (which the
// JSON library would otherwise resolve silently).
std::optional<Json> parseObject(const std::string& path) {
  const auto content = readFile(path);
  if (!content) {
    fail(path + ": cannot be read");
    return std::nullopt;
  }
  std::set<std::string> seen;
  bool duplicate = false;
  auto callback = [&](int depth, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::key && depth == 1) {
      const auto key = parsed.get<std::string>();
      if (!seen.insert(key).second) {
        fail(path + ": key \"" + key + "\" appears more than once");
        duplicate = true;
      }
    }
    return true;
  };
  Json json;
  try {
    json = Json::parse(*content, callback);
  } catch (const Json::exception& error) {
    fail(path + ": not valid JSON: " + error.what());
    return std::nullopt;
  }
  if (duplicate) return std::nullopt;
  if (!json.is_object()) {
    fail(path + ": must hold one JSON object");
    return std::nullopt;
  }
  return json;
}

// Line breaks are the only control characters a text may hold.
bool checkCharacters(const std::string& path, const std::string& key, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool c0 = byte < 0x20 && byte != '\n';
    const bool del = byte == 0x7f;
    // U+0080..U+009F are encoded as C2 80..C2 9F.
    const bool c1 = byte == 0xc2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9f;
    if (c0 || del || c1) {
      fail(path + ": key \"" + key + "\" holds a control character");
      return false;
    }
  }
  return true;
}

std::optional<std::vector<Part>> parseTemplate(const std::string& path, const Operation& operation,
                                               const std::string& text) {
  std::vector<Part> parts(1);
  bool ok = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '}') {
      fail(path + ": key \"" + operation.key + "\" has a \"}\" without its \"{\"");
      ok = false;
      continue;
    }
    if (c != '{') {
      parts.back().literal += c;
      continue;
    }
    const auto close = text.find('}', i);
    const auto name =
        close == std::string::npos ? std::string() : text.substr(i + 1, close - i - 1);
    const auto found =
        std::find_if(operation.arguments.begin(), operation.arguments.end(),
                     [&](const Argument& argument) { return argument.name == name; });
    if (found == operation.arguments.end()) {
      fail(path + ": key \"" + operation.key + "\" uses the unknown placeholder {" + name +
           "}; its arguments are" + [&] {
             std::string names;
             for (const auto& argument : operation.arguments) names += " {" + argument.name + "}";
             return names.empty() ? std::string(" none") : names;
           }());
      ok = false;
      if (close == std::string::npos) break;
      i = close;
      continue;
    }
    parts.back().argument = static_cast<int>(found - operation.arguments.begin());
    parts.emplace_back();
    i = close;
  }
  if (!ok) return std::nullopt;
  if (parts.size() > 1 && parts.back().literal.empty()) parts.pop_back();
  return parts;
}

std::vector<Operation> readOperations(const std::string& path) {
  std::vector<Operation> operations;
  const auto json = parseObject(path);
  if (!json) return operations;
  for (const auto& [key, arguments] : json->items()) {
    Operation operation{key, {}};
    if (!arguments.is_array()) {
      fail(path + ": operation \"" + key + "\" must list its arguments");
      continue;
    }
    for (const auto& argument : arguments) {
      const auto name = argument.value("name", std::string());
      const auto type = argument.value("type", std::string());
      if (!isIdentifier(name) || (type != "int" && type != "text")) {
        fail(path + ": operation \"" + key + "\" has an argument without a name or a type " +
             "(int or text)");
        continue;
      }
      operation.arguments.push_back(
          {name, type == "int" ? ArgumentType::integer : ArgumentType::text});
    }
    operations.push_back(std::move(operation));
  }
  return operations;
}

std::optional<Language> readLanguage(const std::string& code, const std::string& path,
                                     const std::vector<std::string>* englishKeys,
                                     const std::vector<Operation>& operations) {
  const auto json = parseObject(path);
  if (!json) return std::nullopt;
  Language language{code, path, {}, {}};
  const auto errorsBefore = errors.size();
  std::set<std::string> present;
  for (const auto& [key, value] : json->items()) {
    present.insert(key);
    if (englishKeys &&
        std::find(englishKeys->begin(), englishKeys->end(), key) == englishKeys->end()) {
      fail(path + ": key \"" + key + "\" is not in the English catalogue");
      continue;
    }
    if (!englishKeys && !isIdentifier(key)) {
      fail(path + ": key \"" + key + "\" is not a valid name");
      continue;
    }
    if (!value.is_string()) {
      fail(path + ": key \"" + key + "\" must be a text");
      continue;
    }
    const auto text = value.get<std::string>();
    if (!checkCharacters(path, key, text)) continue;
    const auto operation = std::find_if(operations.begin(), operations.end(),
                                        [&](const Operation& op) { return op.key == key; });
    if (operation != operations.end()) {
      if (auto parts = parseTemplate(path, *operation, text)) language.templates[key] = *parts;
    } else {
      language.texts[key] = text;
    }
  }
  if (englishKeys) {
    for (const auto& key : *englishKeys) {
      if (!present.count(key)) fail(path + ": key \"" + key + "\" is missing");
    }
  }
  if (errors.size() != errorsBefore) return std::nullopt;
  return language;
}

// A UTF-16 literal of the text; the compiler converts the UTF-8 source characters.
std::string literal(const std::string& text) {
  std::string out = "u\"";
  for (const char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '"')
      out += "\\\"";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out + "\"";
}

std::string comment(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

void writeIfChanged(const std::filesystem::path& path, const std::string& content) {
  if (readFile(path.string()) == content) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) fail(path.string() + ": cannot be written");
}

const char* const generatedNotice =
    "// Generated by catalogue_generator from src/l10n/messages; do not edit.\n";

std::string keysHeader(const std::vector<std::string>& plainKeys,
                       const std::vector<Operation>& operations) {
  std::ostringstream out;
  out << generatedNotice << "#pragma once\n\n#include <array>\n#include <cstddef>\n"
      << "#include <cstdint>\n#include <span>\n#include <string_view>\n\n"
      << "namespace zorvathan {\n\n";
  out << "// The plain texts, in catalogue order.\n"
      << "enum class MessageKey : std::uint16_t {\n";
  for (const auto& key : plainKeys) out << "  " << cppName(key) << ",\n";
  out << "};\ninline constexpr std::size_t messageKeyCount = " << plainKeys.size() << ";\n\n";
  out << "// The texts with arguments, in catalogue order.\n"
      << "enum class OperationKey : std::uint8_t {\n";
  for (const auto& operation : operations) out << "  " << cppName(operation.key) << ",\n";
  out << "};\ninline constexpr std::size_t operationKeyCount = " << operations.size() << ";\n\n";

  out << "// Key names as the message files spell them.\n"
      << "inline constexpr std::array<std::string_view, messageKeyCount> messageKeyNames{\n";
  for (const auto& key : plainKeys) out << "    \"" << key << "\",\n";
  out << "};\n\n";

  out << "enum class OperationArgumentType : std::uint8_t { integer, text };\n\n"
      << "struct OperationArgument {\n  std::string_view name;\n  OperationArgumentType type;\n"
      << "};\n\n"
      << "struct OperationSignature {\n  std::string_view key;\n"
      << "  std::span<const OperationArgument> arguments;\n};\n\n"
      << "namespace l10n_detail {\n";
  for (const auto& operation : operations) {
    if (operation.arguments.empty()) continue;
    out << "inline constexpr OperationArgument " << operation.key << "Arguments[] = {";
    for (const auto& argument : operation.arguments) {
      out << "{\"" << argument.name << "\", OperationArgumentType::"
          << (argument.type == ArgumentType::integer ? "integer" : "text") << "}, ";
    }
    out << "};\n";
  }
  out << "}  // namespace l10n_detail\n\n"
      << "inline constexpr std::array<OperationSignature, operationKeyCount> "
         "operationSignatures{{\n";
  for (const auto& operation : operations) {
    out << "    {\"" << operation.key << "\", ";
    if (operation.arguments.empty())
      out << "{}";
    else
      out << "l10n_detail::" << operation.key << "Arguments";
    out << "},\n";
  }
  out << "}};\n\n}  // namespace zorvathan\n";
  return out.str();
}

std::string accessors(const std::vector<std::string>& keyOrder, const Language& english,
                      const std::vector<Operation>& operations) {
  std::ostringstream out;
  out << generatedNotice;
  out << "// One accessor per key, included in the body of AppLocalizations.\n";
  for (const auto& key : keyOrder) {
    const auto operation = std::find_if(operations.begin(), operations.end(),
                                        [&](const Operation& op) { return op.key == key; });
    if (operation == operations.end()) {
      out << "// \"" << comment(english.texts.at(key)) << "\"\n"
          << "QString " << cppName(key) << "() const { return text(MessageKey::" << cppName(key)
          << "); }\n";
      continue;
    }
    std::string englishForm;
    for (const auto& part : english.templates.at(key)) {
      englishForm += part.literal;
      if (part.argument >= 0) englishForm += "{" + operation->arguments[part.argument].name + "}";
    }
    out << "// \"" << comment(englishForm) << "\"\n"
        << "QString " << cppName(key) << "(";
    std::string values;
    for (std::size_t i = 0; i < operation->arguments.size(); ++i) {
      const auto& argument = operation->arguments[i];
      const auto name = cppName(argument.name);
      if (i > 0) {
        out << ", ";
        values += ", ";
      }
      if (argument.type == ArgumentType::integer) {
        out << "int " << name;
        values += "QString::number(" + name + ")";
      } else {
        out << "const QString& " << name;
        values += name;
      }
    }
    out << ") const {\n  return operation(OperationKey::" << cppName(key) << ", {" << values
        << "});\n}\n";
  }
  return out.str();
}

std::string tables(const std::vector<std::string>& allCodes, const std::vector<Language>& languages,
                   const std::vector<std::string>& plainKeys,
                   const std::vector<Operation>& operations) {
  std::ostringstream out;
  out << generatedNotice << "#include \"l10n/catalogue_data.h\"\n\n"
      << "namespace zorvathan::l10n_detail {\nnamespace {\n\n";
  for (const auto& language : languages) {
    const auto& code = language.code;
    out << "constexpr std::u16string_view " << code << "Texts[] = {\n";
    for (const auto& key : plainKeys) out << "    " << literal(language.texts.at(key)) << ",\n";
    out << "};\n\n";
    out << "constexpr TemplatePart " << code << "Parts[] = {\n";
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::size_t next = 0;
    for (const auto& operation : operations) {
      const auto& parts = language.templates.at(operation.key);
      ranges.emplace_back(next, parts.size());
      next += parts.size();
      for (const auto& part : parts) {
        out << "    {" << literal(part.literal) << ", " << part.argument << "},\n";
      }
    }
    out << "};\n\n";
    out << "constexpr OperationTemplate " << code << "Operations[] = {\n";
    for (const auto& [first, count] : ranges) out << "    {" << first << ", " << count << "},\n";
    out << "};\n\n";
    out << "constexpr Catalogue " << code << "Catalogue{u\"" << code << "\", " << code << "Texts, "
        << code << "Parts, " << code << "Operations};\n\n";
  }
  out << "}  // namespace\n\n"
      << "const std::array<const Catalogue*, " << allCodes.size() << "> compiledCatalogues{\n";
  for (const auto& code : allCodes) out << "    &" << code << "Catalogue,\n";
  out << "};\n\n}  // namespace zorvathan::l10n_detail\n";
  return out.str();
}

int report() {
  for (const auto& error : errors) std::cerr << "catalogue_generator: " << error << '\n';
  return errors.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string operationsPath;
  std::filesystem::path outputDir;
  std::vector<std::pair<std::string, std::string>> inputs;  // code, path
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--operations" && i + 1 < argc) {
      operationsPath = argv[++i];
    } else if (arg == "--output" && i + 1 < argc) {
      outputDir = argv[++i];
    } else if (const auto equals = arg.find('='); equals != std::string::npos && equals > 0) {
      inputs.emplace_back(arg.substr(0, equals), arg.substr(equals + 1));
    } else {
      std::cerr << "usage: catalogue_generator --operations FILE --output DIR CODE=FILE...\n";
      return 2;
    }
  }
  const auto englishInput = std::find_if(inputs.begin(), inputs.end(),
                                         [](const auto& input) { return input.first == "en"; });
  if (operationsPath.empty() || outputDir.empty() || englishInput == inputs.end() ||
      englishInput->second.empty()) {
    std::cerr << "catalogue_generator: the operations file, the output folder and the English "
                 "catalogue (en=FILE) are required\n";
    return 2;
  }

  const auto operations = readOperations(operationsPath);
  if (!errors.empty()) return report();

  // The English file defines the keys and their order.
  const auto englishJson = parseObject(englishInput->second);
  if (!englishJson) return report();
  std::vector<std::string> keyOrder;
  for (const auto& [key, value] : englishJson->items()) keyOrder.push_back(key);
  for (const auto& operation : operations) {
    if (std::find(keyOrder.begin(), keyOrder.end(), operation.key) == keyOrder.end()) {
      fail(operationsPath + ": operation \"" + operation.key +
           "\" is not in the English catalogue");
    }
  }
  const auto english = readLanguage("en", englishInput->second, nullptr, operations);
  if (!english) return report();
  std::vector<std::string> plainKeys;
  std::vector<Operation> orderedOperations;
  for (const auto& key : keyOrder) {
    const auto operation = std::find_if(operations.begin(), operations.end(),
                                        [&](const Operation& op) { return op.key == key; });
    if (operation == operations.end())
      plainKeys.push_back(key);
    else
      orderedOperations.push_back(*operation);
  }

  std::vector<std::string> allCodes;
  std::vector<Language> languages;
  for (const auto& [code, path] : inputs) {
    allCodes.push_back(code);
    if (!isIdentifier(code)) {
      fail("\"" + code + "\" is not a language code");
      continue;
    }
    if (path.empty()) {
      fail("the " + code + " catalogue is missing");
      continue;
    }
    if (code == "en") {
      languages.push_back(*english);
      continue;
    }
    if (auto language = readLanguage(code, path, &keyOrder, operations)) {
      languages.push_back(std::move(*language));
    }
  }
  if (!errors.empty()) return report();

  std::filesystem::create_directories(outputDir);
  writeIfChanged(outputDir / "message_keys.h", keysHeader(plainKeys, orderedOperations));
  writeIfChanged(outputDir / "app_localizations_accessors.inc",
                 accessors(keyOrder, *english, orderedOperations));
  writeIfChanged(outputDir / "catalogue_tables.cpp",
                 tables(allCodes, languages, plainKeys, orderedOperations));
  return report();
}
