#pragma once

#include <QDateTime>
#include <QString>

namespace zorvathan {

// Dates as the library screens show them, in the conventions of a language: the date alone
// (ICU skeleton "yMMMd") or the date followed by the hours and minutes: on the language's own
// clock ("jm") or on the 24-hour clock ("Hm"), as the setup presets show them. The patterns
// come from ICU's pattern generator, because QLocale has no skeletons. Times are local.
class LocaleDateFormat {
 public:
  enum class Clock { language, twentyFourHour };

  // `languageCode` as the catalogues name languages ("en", "ar", "pt"...).
  explicit LocaleDateFormat(const QString& languageCode, Clock clock = Clock::language);

  QString date(const QDateTime& time) const;
  QString dateTime(const QDateTime& time) const;

  // The ICU patterns in use, for tests.
  const QString& datePattern() const { return _datePattern; }
  const QString& dateTimePattern() const { return _dateTimePattern; }

 private:
  QString format(const QString& pattern, const QDateTime& time) const;

  QString _languageCode;
  QString _datePattern;
  QString _dateTimePattern;
};

}  // namespace zorvathan
