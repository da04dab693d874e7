/*
 * Lets tests load a language's catalogue from its code, such as "ar".
 */
#pragma once

#include <QLocale>
#include <QString>

#include "l10n/localization_lookup.h"

namespace zorvathan::testing {

inline AppLocalizations catalogueOf(const QString& code) {
  return lookupAppLocalizations(QLocale(code));
}

}  // namespace zorvathan::testing
