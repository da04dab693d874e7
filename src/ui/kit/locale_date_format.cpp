/*
 * Formats dates and times for a language code through ICU. The constructor asks ICU's pattern
 * generator for the locale's best date pattern and time pattern and joins them with a space. date
 * and dateTime then format an instant with one of the two patterns, building a formatter for each
 * call. Text crosses between Qt and ICU as UTF-16 code units with no conversion.
 */
#include "ui/kit/locale_date_format.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace zorvathan {

namespace {

QString toQString(const icu::UnicodeString& text) {
  // QChar and UChar are both UTF-16 code units, so the buffer is reused as it is.
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::UnicodeString toUnicode(const QString& text) {
  return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

// The locale's best pattern for a skeleton; the skeleton itself read as a pattern when ICU
// has no data (it still formats sensibly).
QString bestPattern(const icu::Locale& locale, const char* skeleton) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status) || !generator) return QString::fromLatin1(skeleton);
  const icu::UnicodeString pattern =
      generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
  if (U_FAILURE(status)) return QString::fromLatin1(skeleton);
  return toQString(pattern);
}

}  // namespace

LocaleDateFormat::LocaleDateFormat(const QString& languageCode, Clock clock)
    : _languageCode(languageCode) {
  const icu::Locale locale(languageCode.toLatin1().constData());
  // The skeleton asks for year, abbreviated month and day; the locale chooses their order and
  // separators.
  _datePattern = bestPattern(locale, "yMMMd");
  _dateTimePattern =
      _datePattern + QLatin1Char(' ') +
      bestPattern(locale, clock == Clock::twentyFourHour ? "Hm" : "jm");
}

QString LocaleDateFormat::date(const QDateTime& time) const {
  return format(_datePattern, time);
}

QString LocaleDateFormat::dateTime(const QDateTime& time) const {
  return format(_dateTimePattern, time);
}

QString LocaleDateFormat::format(const QString& pattern, const QDateTime& time) const {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale(_languageCode.toLatin1().constData());
  icu::SimpleDateFormat formatter(toUnicode(pattern), locale, status);
  // If ICU rejects the pattern, the fallback is an ISO 8601 string in local time.
  if (U_FAILURE(status)) return time.toLocalTime().toString(Qt::ISODate);
  // ICU's default zone is the process's local zone, like QDateTime's local time.
  icu::UnicodeString text;
  // The instant goes to ICU as milliseconds since the epoch.
  formatter.format(static_cast<UDate>(time.toMSecsSinceEpoch()), text);
  return toQString(text);
}

}  // namespace zorvathan
