#include "l10n/app_localizations.h"

#include "l10n/catalogue_data.h"

namespace zorvathan {

namespace {

// The tables live as long as the program, so the text can be used without a copy.
QString fromTable(std::u16string_view text) {
  return QString::fromRawData(reinterpret_cast<const QChar*>(text.data()),
                              static_cast<qsizetype>(text.size()));
}

}  // namespace

AppLocalizations makeAppLocalizations(const l10n_detail::Catalogue& catalogue,
                                      Qt::LayoutDirection direction) {
  return AppLocalizations(catalogue, direction);
}

QString AppLocalizations::languageCode() const {
  return fromTable(_catalogue->code);
}

Qt::LayoutDirection AppLocalizations::textDirection() const {
  return _direction;
}

QString AppLocalizations::text(MessageKey key) const {
  return fromTable(_catalogue->texts[static_cast<std::size_t>(key)]);
}

QString AppLocalizations::operation(OperationKey key, const QStringList& arguments) const {
  const auto& operationTemplate = _catalogue->operations[static_cast<std::size_t>(key)];
  const l10n_detail::TemplatePart* first = _catalogue->parts + operationTemplate.firstPart;
  const l10n_detail::TemplatePart* last = first + operationTemplate.partCount;
  QString result;
  for (const auto* part = first; part != last; ++part) {
    result.append(QStringView(part->literal.data(), static_cast<qsizetype>(part->literal.size())));
    // Arguments are appended, never scanned, so a "{" or "%1" in a name stays as it is.
    if (part->argument >= 0) result.append(arguments.value(part->argument));
  }
  return result;
}

}  // namespace zorvathan
