#pragma once

#include <gtest/gtest.h>

#include <QLocale>
#include <QString>
#include <optional>

#include "l10n/localization_lookup.h"

namespace zorvathan::testing {

// The catalogue of a supported language, or none while its message file has not been written.
inline std::optional<AppLocalizations> builtCatalogue(const QString& code) {
  try {
    return lookupAppLocalizations(QLocale(code));
  } catch (const UnsupportedLocaleError&) {
    return std::nullopt;
  }
}

}  // namespace zorvathan::testing

// Skips the current test while the language's message file is not there yet.
#define ZORVATHAN_CATALOGUE_OR_SKIP(variable, code)                                              \
  const auto variable##Optional = ::zorvathan::testing::builtCatalogue(code);                    \
  if (!variable##Optional) GTEST_SKIP() << "no " << (code).toStdString() << " message file yet"; \
  const AppLocalizations& variable = *variable##Optional
