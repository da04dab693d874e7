/*
 * Checks LocaleDateFormat against fixed expected texts for English, Spanish and Arabic. It covers
 * the date alone, date plus time in each language's default clock, and date plus time with the
 * 24-hour clock forced, Arabic in its own digits.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "ui/kit/locale_date_format.h"

namespace zorvathan {
namespace {

// The clock field is matched only as a substring, since what surrounds the time in dateTime is not
// pinned here.
struct DateCase {
  const char* language;
  const char* date;   // the date alone
  const char* clock;  // what the time part must contain
};

// Local 15:07 on 5 January 2026, in each language's own conventions.
TEST(LocaleDateFormatTest, FollowsTheLanguage) {
  const QDateTime time(QDate(2026, 1, 5), QTime(15, 7));
  const DateCase cases[] = {
      {"en", "Jan 5, 2026", "3:07"},
      {"es", "5 ene 2026", "15:07"},
      {"ar", "٥ يناير ٢٠٢٦", "٣:٠٧"},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.language);
    const LocaleDateFormat format(QString::fromLatin1(c.language));
    EXPECT_EQ(format.date(time), QString::fromUtf8(c.date));
    const QString withTime = format.dateTime(time);
    // dateTime must begin with exactly the text date() gives, so the two share one date form.
    EXPECT_TRUE(withTime.startsWith(QString::fromUtf8(c.date))) << withTime.toStdString();
    EXPECT_TRUE(withTime.contains(QString::fromUtf8(c.clock))) << withTime.toStdString();
  }
}

TEST(LocaleDateFormatTest, TwelveHourLanguagesMarkTheAfternoon) {
  const LocaleDateFormat english(QStringLiteral("en"));
  EXPECT_TRUE(english.dateTime(QDateTime(QDate(2026, 1, 5), QTime(15, 7))).endsWith("PM"));
  EXPECT_TRUE(english.dateTime(QDateTime(QDate(2026, 1, 5), QTime(9, 30))).endsWith("AM"));
}

// The 24-hour clock, in every language's own digits, with no morning or afternoon mark.
TEST(LocaleDateFormatTest, TheTwentyFourHourClockInEachLanguage) {
  const QDateTime afternoon(QDate(2026, 1, 5), QTime(15, 7));
  const QDateTime morning(QDate(2026, 1, 5), QTime(9, 30));
  // Hour padding follows the language: English and Arabic write 9 as 09, Spanish writes 9:30.
  const struct {
    const char* language;
    const char* afternoon;
    const char* morning;
  } cases[] = {
      {"en", "Jan 5, 2026 15:07", "Jan 5, 2026 09:30"},
      {"es", "5 ene 2026 15:07", "5 ene 2026 9:30"},
      {"ar", "٥ يناير ٢٠٢٦ ١٥:٠٧", "٥ يناير ٢٠٢٦ ٠٩:٣٠"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    const LocaleDateFormat format(QString::fromLatin1(c.language),
                                  LocaleDateFormat::Clock::twentyFourHour);
    EXPECT_EQ(format.dateTime(afternoon), QString::fromUtf8(c.afternoon));
    EXPECT_EQ(format.dateTime(morning), QString::fromUtf8(c.morning));
  }
}

}  // namespace
}  // namespace zorvathan
