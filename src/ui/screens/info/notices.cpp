/*
 * Assembles the licence notices that the notices screen shows for each tab. Each local factory
 * fills a ThirdPartyNotice field by field in struct order: key, short source line, source address,
 * author, licence name and full text. The full text is built by noticeText. The licence bodies are
 * read from Qt resource files by licenceText each time a factory runs, so every call to
 * thirdPartyNotices reads those files again. thirdPartyNotices decides which notices a tab holds
 * and in what order. noticeTabLabel gives the tab captions, and only the assets caption comes from
 * the localizations.
 */
#include "ui/screens/info/notices.h"

#include <QFile>

#include "l10n/app_localizations.h"

namespace zorvathan {

namespace {

// Reads the whole resource as UTF-8 and trims the whitespace around it, so the licence sits
// directly under its label once noticeText adds the line break.
QString licenceText(const QString& resource) {
  QFile file(resource);
  // A resource that cannot be opened gives an empty string, not an error. The paragraph is still
  // joined in, so the notice then shows its label (or an empty paragraph) with nothing under it.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).trimmed();
}

// A notice text: the heading, what is used and from where, the labelled paragraphs, then the
// licence (under its own label when one is given).
QString noticeText(const QString& heading, const QString& use,
                   const QList<std::pair<QString, QString>>& paragraphs) {
  // The heading and the use sentence always open the text, followed by the paragraphs in the order
  // given, each separated by a blank line. Example: heading "H", use "U", paragraphs {("Source:",
  // "S"), ("", "L")} give "H\n\nU\n\nSource:\nS\n\nL".
  QStringList parts{heading, use};
  for (const auto& [label, value] : paragraphs) {
    parts.append(label.isEmpty() ? value : label + QLatin1Char('\n') + value);
  }
  return parts.join(QStringLiteral("\n\n"));
}

// The key is also used by the notices view to build widget object names such as
// "notice-text-montserrat", so it must stay distinct from the other keys.
ThirdPartyNotice montserrat() {
  const QString source = QStringLiteral("https://github.com/JulietaUla/Montserrat");
  const QString copyright =
      QStringLiteral("Copyright 2011 The Montserrat Project Authors (%1)").arg(source);
  return {QStringLiteral("montserrat"),
          QStringLiteral("github.com/JulietaUla/Montserrat"),
          source,
          QStringLiteral("The Montserrat Project Authors"),
          QStringLiteral("SIL OFL 1.1"),
          noticeText(
              QStringLiteral("Bundled font notice"),
              QStringLiteral(
                  "Zorvathan bundles the Montserrat typeface in its regular (400), semibold (600), "
                  "bold (700) and extra-bold (800) weights, Latin, Latin Extended and Cyrillic, "
                  "as published in the npm package @fontsource/montserrat 5.3.0. The SIL Open "
                  "Font License requires that its text goes with the font, so it is included "
                  "below. The piece pictures, board textures and sounds of the game are its own "
                  "artwork."),
              {{QStringLiteral("Source:"), source},
               {QStringLiteral("Author:"), QStringLiteral("The Montserrat Project Authors")},
               {QStringLiteral("License:"), QStringLiteral("SIL Open Font License, Version 1.1")},
               {QStringLiteral("Copyright:"), copyright},
               {QString(), licenceText(QStringLiteral(":/assets/fonts/OFL.txt"))}})};
}

// The only notice with two licence bodies. The LGPL text is followed by the GPL text it builds on,
// each under its own label and each read from its own resource.
ThirdPartyNotice qt() {
  const QString source = QStringLiteral("https://download.qt.io/archive/qt/");
  return {
      QStringLiteral("qt"),
      QStringLiteral("download.qt.io/archive/qt"),
      source,
      QStringLiteral("The Qt Company Ltd. and the Qt contributors"),
      QStringLiteral("GNU LGPL v3"),
      noticeText(QStringLiteral("Qt notice"),
                 QStringLiteral(
                     "Zorvathan is built on the Qt 6.4 libraries (Qt Core, GUI, Widgets, SVG, "
                     "Network, WebSockets, Multimedia, SQL, D-Bus and Concurrent), linked "
                     "dynamically and used unmodified under the GNU Lesser General Public License "
                     "version 3. You may replace them with versions of your own; the source code "
                     "of Qt is available from the address below."),
                 {{QStringLiteral("Source:"), source},
                  {QStringLiteral("Author:"),
                   QStringLiteral("The Qt Company Ltd. and the Qt contributors")},
                  {QStringLiteral("License:"),
                   QStringLiteral("GNU Lesser General Public License, version 3")},
                  {QStringLiteral("Copyright:"),
                   QStringLiteral("Copyright (C) 2016-2022 The Qt Company Ltd.")},
                  {QStringLiteral("GNU LGPL v3 license text:"),
                   licenceText(QStringLiteral(":/assets/licenses/LGPL-3.txt"))},
                  {QStringLiteral("GNU GPL v3 license text (the LGPL v3 adds its permissions to "
                                  "it):"),
                   licenceText(QStringLiteral(":/assets/licenses/GPL-3.txt"))}})};
}

// The licence name given here matches the one in the text's "License:" paragraph, so the
// attribution row and the full notice agree.
ThirdPartyNotice qcoro() {
  const QString source = QStringLiteral("https://qcoro.github.io");
  return {QStringLiteral("qcoro"),
          QStringLiteral("qcoro.github.io"),
          source,
          QStringLiteral("Daniel Vrátil"),
          QStringLiteral("MIT License"),
          noticeText(QStringLiteral("QCoro notice"),
                     QStringLiteral("Zorvathan waits for its network, database and engine work "
                                    "with QCoro, the C++ coroutine library for Qt."),
                     {{QStringLiteral("Source:"), source},
                      {QStringLiteral("Author:"), QStringLiteral("Daniel Vrátil")},
                      {QStringLiteral("License:"), QStringLiteral("MIT License")},
                      {QStringLiteral("Copyright:"),
                       QStringLiteral("Copyright 2021-2022 Daniel Vrátil <dvratil@kde.org>")},
                      {QStringLiteral("MIT License text:"),
                       licenceText(QStringLiteral(":/assets/licenses/qcoro_MIT.txt"))}})};
}

// The short source line is the address without its scheme. The view shows it as the link text and
// opens the full address from the sourceUrl field.
ThirdPartyNotice nlohmannJson() {
  const QString source = QStringLiteral("https://github.com/nlohmann/json");
  return {QStringLiteral("nlohmann-json"),
          QStringLiteral("github.com/nlohmann/json"),
          source,
          QStringLiteral("Niels Lohmann"),
          QStringLiteral("MIT License"),
          noticeText(
              QStringLiteral("JSON for Modern C++ notice"),
              QStringLiteral("Zorvathan reads and writes JSON (saved games, preferences, network "
                             "messages) with JSON for Modern C++, a header-only library compiled "
                             "into the game."),
              {{QStringLiteral("Source:"), source},
               {QStringLiteral("Author:"), QStringLiteral("Niels Lohmann")},
               {QStringLiteral("License:"), QStringLiteral("MIT License")},
               {QStringLiteral("Copyright:"),
                QStringLiteral("Copyright 2013-2022 Niels Lohmann; 2009 Florian Loitsch; "
                               "2008-2009 Bjoern Hoehrmann")},
               {QStringLiteral("MIT License text:"),
                licenceText(QStringLiteral(":/assets/licenses/nlohmann_json_MIT.txt"))}})};
}

ThirdPartyNotice zlib() {
  const QString source = QStringLiteral("https://zlib.net/");
  return {
      QStringLiteral("zlib"),
      QStringLiteral("zlib.net"),
      source,
      QStringLiteral("Jean-loup Gailly and Mark Adler"),
      QStringLiteral("zlib License"),
      noticeText(QStringLiteral("zlib notice"),
                 QStringLiteral("Zorvathan compresses the archives of its error log with "
                                "the zlib library."),
                 {{QStringLiteral("Source:"), source},
                  {QStringLiteral("Author:"), QStringLiteral("Jean-loup Gailly and Mark Adler")},
                  {QStringLiteral("License:"), QStringLiteral("zlib License")},
                  {QStringLiteral("Copyright:"),
                   QStringLiteral("Copyright (C) 1995-2013 Jean-loup Gailly and Mark Adler")},
                  {QStringLiteral("zlib License text:"),
                   licenceText(QStringLiteral(":/assets/licenses/zlib.txt"))}})};
}

ThirdPartyNotice sqlite() {
  const QString source = QStringLiteral("https://www.sqlite.org/");
  return {
      QStringLiteral("sqlite"),
      QStringLiteral("sqlite.org"),
      source,
      QStringLiteral("D. Richard Hipp and the SQLite contributors"),
      QStringLiteral("Public domain"),
      noticeText(QStringLiteral("SQLite notice"),
                 QStringLiteral("The library of saved games is an SQLite database, opened "
                                "through Qt's SQLite driver."),
                 {{QStringLiteral("Source:"), source},
                  {QStringLiteral("Author:"),
                   QStringLiteral("D. Richard Hipp and the SQLite contributors")},
                  {QStringLiteral("License:"), QStringLiteral("Public domain")},
                  {QStringLiteral("Public domain statement:"),
                   licenceText(QStringLiteral(":/assets/licenses/sqlite_public_domain.txt"))}})};
}

// The licence field ("Unicode License (MIT)") is what the attribution row shows, while the text's
// "License:" paragraph reads "MIT License (ICU)". The two strings are set independently.
ThirdPartyNotice icu() {
  const QString source = QStringLiteral("https://github.com/unicode-org/icu");
  return {
      QStringLiteral("icu"),
      QStringLiteral("github.com/unicode-org/icu"),
      source,
      QStringLiteral("Unicode, Inc. and the ICU contributors"),
      QStringLiteral("Unicode License (MIT)"),
      noticeText(
          QStringLiteral("ICU notice"),
          QStringLiteral("Zorvathan writes dates in each language's own patterns "
                         "with the ICU libraries (International Components for "
                         "Unicode), linked dynamically."),
          {{QStringLiteral("Source:"), source},
           {QStringLiteral("Author:"), QStringLiteral("Unicode, Inc. and the ICU contributors")},
           {QStringLiteral("License:"), QStringLiteral("MIT License (ICU)")},
           {QStringLiteral("Copyright:"), QStringLiteral("Copyright © 1991-2022 Unicode, Inc.")},
           {QStringLiteral("License text:"),
            licenceText(QStringLiteral(":/assets/licenses/icu_MIT.txt"))}})};
}

}  // namespace

// The order inside each list is the order in which the view stacks the notices on the card, with a
// divider between neighbours.
QList<ThirdPartyNotice> thirdPartyNotices(NoticeTab tab) {
  switch (tab) {
    case NoticeTab::assets: return {montserrat()};
    case NoticeTab::qt: return {qt(), qcoro()};
    case NoticeTab::libraries: return {nlohmannJson(), zlib(), sqlite(), icu()};
  }
  // Reached only for a value outside the three enumerators, such as an integer cast to NoticeTab.
  // The result is an empty list, and the view then builds an empty card.
  return {};
}

// Only the assets caption is translated. The other two are fixed joins of library names with a
// middle dot, which the picker elides if its third of the width is too narrow.
QString noticeTabLabel(NoticeTab tab, const AppLocalizations& text) {
  switch (tab) {
    case NoticeTab::assets: return text.thirdPartyChessPiecesTab();
    // Library names read the same in every language.
    case NoticeTab::qt: return QStringLiteral("Qt · QCoro");
    case NoticeTab::libraries: return QStringLiteral("JSON · zlib · SQLite · ICU");
  }
  // Reached only for a value outside the enum; the picker would then draw an empty caption.
  return {};
}

}  // namespace zorvathan
