/*
 * Builds links to the product site. localizedSiteUrl puts the language in front of the path, and
 * appSiteUrl adds the app's query parameters on top of that. Both parse strictly and return their
 * input unchanged when it does not parse or has no scheme.
 */
#include "core/platform/site_links.h"

#include <QUrl>
#include <QUrlQuery>
#include <utility>
#include <vector>

#include "l10n/app_language.h"

namespace zorvathan {

namespace {

QStringList pathSegments(const QUrl& url) {
  QString path = url.path(QUrl::FullyEncoded);
  // The leading slash is dropped, so "/privacy.html" gives the single segment "privacy.html", and
  // an empty or root path gives none.
  if (path.startsWith(QLatin1Char('/'))) path.remove(0, 1);
  if (path.isEmpty()) return {};
  return path.split(QLatin1Char('/'));
}

std::optional<QUrl> parsed(const QString& url) {
  QUrl result(url, QUrl::StrictMode);
  if (!result.isValid() || result.scheme().isEmpty()) return std::nullopt;
  return result;
}

}  // namespace

QString productSiteOrigin() {
  return QStringLiteral(ZORVATHAN_SITE_ORIGIN);
}

QString localizedSiteUrl(const QString& url, const QString& languageCode) {
  if (languageCode.isEmpty() || languageCode == u"en" ||
      !appLanguageCodes().contains(languageCode)) {
    return url;
  }
  std::optional<QUrl> link = parsed(url);
  if (!link) return url;
  const QStringList segments = pathSegments(*link);
  // A path that already starts with a listed language code is left alone, so localizing twice does
  // not stack codes; for a listed code c, "/privacy.html" becomes "/c/privacy.html".
  if (segments.isEmpty() || appLanguageCodes().contains(segments.first())) return url;
  link->setPath(
      QLatin1Char('/') + languageCode + QLatin1Char('/') + segments.join(QLatin1Char('/')),
      QUrl::StrictMode);
  return link->toString(QUrl::FullyEncoded);
}

QString appSiteUrl(const QString& url, const QString& languageCode, const QString& themeName) {
  const QString localized = localizedSiteUrl(url, languageCode);
  std::optional<QUrl> link = parsed(localized);
  if (!link) return localized;

  // An existing parameter keeps its place; a repeated one keeps its last value.
  std::vector<std::pair<QString, QString>> params;
  auto set = [&params](const QString& key, const QString& value) {
    for (auto& param : params) {
      if (param.first == key) {
        param.second = value;
        return;
      }
    }
    params.emplace_back(key, value);
  };
  const QUrlQuery existing(*link);
  for (const auto& [key, value] : existing.queryItems(QUrl::FullyDecoded)) set(key, value);

  // lang is added only for a listed code, so an empty or unknown code adds nothing; the theme name
  // is lower-cased.
  if (appLanguageCodes().contains(languageCode)) set(QStringLiteral("lang"), languageCode);
  if (!themeName.isEmpty()) set(QStringLiteral("theme"), themeName.toLower());
  // A utm_source already in the link wins over the default "app".
  QString source = QStringLiteral("app");
  for (const auto& [key, value] : params) {
    if (key == u"utm_source") source = value;
  }
  set(QStringLiteral("utm_source"), source);

  QUrlQuery query;
  // Keys and values are percent-encoded here and the query is set as fully encoded, so an & or =
  // inside a value cannot split a parameter.
  for (const auto& [key, value] : params) {
    query.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(key)),
                       QString::fromUtf8(QUrl::toPercentEncoding(value)));
  }
  link->setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
  return link->toString(QUrl::FullyEncoded);
}

}  // namespace zorvathan
