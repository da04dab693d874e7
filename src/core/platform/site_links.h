#pragma once

#include <QString>

namespace zorvathan {

// The product web site shares its origin (scheme and host) with the game server; the value is
// a build setting (ZORVATHAN_SITE_ORIGIN).
QString productSiteOrigin();

// Paths of the site's pages.
inline constexpr char siteWebsitePath[] = "/index.html";
inline constexpr char sitePrivacyPath[] = "/privacy.html";
inline constexpr char siteSupportersPath[] = "/supporters.html";

// The link with the language as its first path segment (not for English or the system
// language). A link that cannot be parsed comes back as given.
QString localizedSiteUrl(const QString& url, const QString& languageCode);

// localizedSiteUrl plus the query parameters "lang", "theme" and "utm_source".
QString appSiteUrl(const QString& url, const QString& languageCode, const QString& themeName);

}  // namespace zorvathan
