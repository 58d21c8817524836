/*
 * Checks how moments and numbers become text. A moment is a double that counts days from 30
 * December 1899, with the time of day as its fraction; At builds one from calendar parts through
 * DateTimeFromQt. Expected month and day names are asked from QLocale instead of being spelt out,
 * so they agree with the Qt in use. Where separators or names matter, the locale is passed with
 * the call.
 */
#include "util/KXFormatUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const QLocale Russian(QLocale::Russian, QLocale::Russia);

double At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0)
{
    return DateTimeFromQt(QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec)));
}

} // namespace

TEST(FormatUtilsTest, DayCountsMatchTheStoredDates)
{
    EXPECT_EQ(At(1899, 12, 30), 0.0);
    // 1 January 1900 is two days after day zero, and 18:00 is three quarters of a day.
    EXPECT_EQ(At(1900, 1, 1, 18), 2.75);
    // Whole part and fraction are read apart: -1 is 29 December and .25 is 6:00 on it. Plain
    // arithmetic would put -1.25 before -1, yet it is the later moment.
    EXPECT_EQ(At(1899, 12, 29, 6), -1.25); // the time counts forward from midnight before day zero
    EXPECT_EQ(At(2010, 3, 1), 40238.0);
    for (const double value : {40238.5, -1.25, 0.999999, 45000.123456})
        EXPECT_NEAR(DateTimeFromQt(DateTimeToQt(value)), value, 1e-8) << value;
    // A fraction that rounds up to the next midnight moves the day on.
    EXPECT_EQ(DateTimeToQt(1.9999999999), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    // Values no date can have, as a damaged file may hold them.
    for (const double value : {1e300, -1e300, std::nan(""), 2958466.0})
        EXPECT_FALSE(DateTimeToQt(value).isValid()) << value;
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd"), 1e300), QString());
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy"), 2958465.5, Russian), QStringLiteral("9999"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy"), -693593.0, Russian), QStringLiteral("0001"));
}

TEST(FormatUtilsTest, NowIsTheLocalWallClock)
{
    // The clock is read before and after the call, so the result must lie between, give or take a
    // second.
    const double before = DateTimeFromQt(QDateTime::currentDateTime());
    const double now = NowDateTime();
    const double after = DateTimeFromQt(QDateTime::currentDateTime());
    const double oneSecond = 1.0 / 86400.0;
    EXPECT_GE(now, before - oneSecond);
    EXPECT_LE(now, after + oneSecond);
}

TEST(FormatUtilsTest, DateFormatsTable)
{
    const double moment = At(2010, 3, 1, 14, 5, 9, 7); // a Monday
    // Seven minutes past midnight, for the hour that a twelve-hour clock writes as 12.
    const double morning = At(2010, 3, 1, 0, 7, 0);
    // An am/pm or a/p mark switches h to the twelve-hour clock, so 14 becomes 2 and 0 becomes 12,
    // and the mark keeps the case it has in the format. Quoted text is copied without its quotes,
    // an unclosed quote runs to the end, and unknown characters pass through. An empty format
    // gives the short date, "c" adds the time.
    const struct {
        const char* Format;
        double Value;
        QString Text;
    } cases[] = {
        {"dd mmmm yyyy", moment, QStringLiteral("01 ") + Russian.monthName(3) + QStringLiteral(" 2010")},
        {"d.m.yy", moment, QStringLiteral("1.3.10")},
        {"dd mmm YYY", moment, QStringLiteral("01 ") + Russian.monthName(3, QLocale::ShortFormat) + QStringLiteral(" 2010")},
        {"dddd, d", moment, Russian.dayName(1) + QStringLiteral(", 1")},
        {"ddd", moment, Russian.dayName(1, QLocale::ShortFormat)},
        // m right after an hour means minutes, also across literal text.
        {"dd mmmm yyyy - hh:mm", moment, QStringLiteral("01 ") + Russian.monthName(3) + QStringLiteral(" 2010 - 14:05")},
        {"h:m:s", moment, QStringLiteral("14:5:9")},
        {"hh:nn:ss.zzz", moment, QStringLiteral("14:05:09.007")},
        {"h am/pm", moment, QStringLiteral("2 pm")},
        {"h AM/PM", morning, QStringLiteral("12 AM")},
        {"h a/p", morning, QStringLiteral("12 a")},
        {"'dd' \"mm\" yyyy", moment, QStringLiteral("dd mm 2010")},
        {"d/m", moment, QStringLiteral("1.3")}, // the locale's date separator
        {"yyyy'unclosed", moment, QStringLiteral("2010unclosed")},
        {"x#", moment, QStringLiteral("x#")},
        {"", At(2010, 3, 1), Russian.toString(QDate(2010, 3, 1), QLocale::ShortFormat)},
        {"c", moment, Russian.toString(QDate(2010, 3, 1), QLocale::ShortFormat) + u' '
                          + Russian.toString(QTime(14, 5, 9, 7), QLocale::LongFormat)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.Format), c.Value, Russian), c.Text) << c.Format;
}

// Names and separators are kept per thread for the locale last used: another locale, one
// after another on the same thread, gets its own.
TEST(FormatUtilsTest, NamesAndSeparatorsFollowTheLocaleOfEachCall)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const double moment = At(2010, 3, 1, 14, 5, 9);
    // The second round returns to Russian after English, which a single pass would not try.
    for (int round = 0; round < 2; ++round) {
        for (const QLocale& locale : {Russian, english}) {
            EXPECT_EQ(FormatDateTime(QStringLiteral("mmmm ddd d/m hh:nn"), moment, locale),
                      locale.monthName(3) + u' ' + locale.dayName(1, QLocale::ShortFormat) + QStringLiteral(" 1")
                          + DateSeparator(locale) + QStringLiteral("3 14") + TimeSeparator(locale) + QStringLiteral("05"))
                << locale.name().toStdString();
        }
    }
}

TEST(FormatUtilsTest, GeneralNumberTexts)
{
    // Fifteen digits are the limit for plain notation: 123456789012345 just fits, while 1e15 needs
    // sixteen and turns to an exponent. Small values turn somewhere between 0.00001 and 0.0000015.
    // INF and NAN read the same in both locales.
    const struct {
        double Value;
        const char* Russian;
        const char* English;
    } cases[] = {
        {0, "0", "0"},
        {1.5, "1,5", "1.5"},
        {-2.25, "-2,25", "-2.25"},
        {0.1 + 0.2, "0,3", "0.3"}, // fifteen digits hide the binary remainder
        {100, "100", "100"},
        {123456789012345.0, "123456789012345", "123456789012345"},
        {1e15, "1E15", "1E15"},
        {0.00001, "0,00001", "0.00001"},
        {0.0000015, "1,5E-6", "1.5E-6"},
        {std::numeric_limits<double>::infinity(), "INF", "INF"},
        {std::nan(""), "NAN", "NAN"},
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const auto& c : cases) {
        EXPECT_EQ(FloatToStr(c.Value, Russian), QString::fromUtf8(c.Russian)) << c.Russian;
        EXPECT_EQ(FloatToStr(c.Value, english), QString::fromUtf8(c.English)) << c.English;
    }
}
