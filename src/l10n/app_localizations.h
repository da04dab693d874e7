#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

#include "l10n/message_keys.h"

namespace zorvathan {

namespace l10n_detail {
struct Catalogue;
}

// Every text the user sees, in one language. A cheap value: it only points at compiled-in tables,
// so copies share them. Obtain one with lookupAppLocalizations().
//
// Each key of the message files is a member: plain texts take no arguments, operations take their
// arguments typed (numbers are written as ASCII digits in every language, texts are inserted as
// they are). Keys that are C++ keywords carry a trailing underscore (`delete_()`).
class AppLocalizations {
 public:
  // The canonical code of the catalogue's language, for example "pt".
  QString languageCode() const;
  Qt::LayoutDirection textDirection() const;

  QString text(MessageKey key) const;
  // Fills an operation's text with arguments already turned into text, in the order of
  // operationSignatures; a missing argument is inserted as empty text.
  QString operation(OperationKey key, const QStringList& arguments) const;

#include "l10n/app_localizations_accessors.inc"

  friend bool operator==(const AppLocalizations&, const AppLocalizations&) = default;

 private:
  friend AppLocalizations makeAppLocalizations(const l10n_detail::Catalogue& catalogue,
                                               Qt::LayoutDirection direction);
  AppLocalizations(const l10n_detail::Catalogue& catalogue, Qt::LayoutDirection direction)
      : _catalogue(&catalogue), _direction(direction) {}

  const l10n_detail::Catalogue* _catalogue;
  Qt::LayoutDirection _direction;
};

}  // namespace zorvathan
