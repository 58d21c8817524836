#pragma once
// Date and number texts in the forms the program has always shown, and the day-count dates
// (TDateTime) that every stored structure holds.
//
// TDateTime: days since 1899-12-30 00:00 local time, the fraction being the time of day. For
// a value below zero the fraction still counts forward from midnight: -1.25 is 1899-12-29
// 06:00. Times are resolved to the millisecond, rounded. Only the years 1 to 9999 are dates:
// any other value (a damaged file's, NaN) converts to an invalid QDateTime and formats as the
// empty text.
//
// Date format strings use the letters of the program's stored templates, in either case:
//   d dd         day of month, without and with leading zero
//   ddd dddd     short and long day name
//   ddddd        the locale's short date, dddddd its long date
//   m mm         month number; right after an hour (h) they are minutes instead
//   mmm mmmm     short and long month name (the locale's form used with a day)
//   yy           two-digit year; y..y with three or more letters the four-digit year
//   h hh         hour (12-hour clock when am/pm, a/p or ampm follows before the next h)
//   n nn s ss    minutes and seconds; z zzz milliseconds
//   t tt         the locale's short and long time
//   c            short date, then the long time unless the time is midnight exactly;
//                an empty format means c
//   am/pm a/p    "am"/"pm" or "a"/"p" in the letter case written; ampm the locale's words
//   / :          the locale's date and time separators
//   "..." '...'  literal text; any other character stands for itself
//
// Thread rules: free functions without state, callable from any thread.

#include <QDateTime>
#include <QLocale>
#include <QString>

// Conversions between day counts and Qt's local date-times.
double DateTimeFromQt(const QDateTime& dateTime);
QDateTime DateTimeToQt(double dateTime);
double NowDateTime();

QString FormatDateTime(const QString& format, double dateTime, const QLocale& locale = QLocale());

// The general decimal text of a number: at most 15 significant digits, no trailing zeros,
// the locale's decimal separator; the exponent form ("1E15", "1,5E-7") when the integer part
// needs more than 15 digits or the value is below 0.00001. "0" for 0; "NAN", "INF", "-INF".
QString FloatToStr(double value, const QLocale& locale = QLocale());

// The separators a locale writes in numbers and dates.
QChar DecimalSeparator(const QLocale& locale = QLocale());
QChar DateSeparator(const QLocale& locale = QLocale());
QChar TimeSeparator(const QLocale& locale = QLocale());
