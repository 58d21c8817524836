#pragma once
// Date texts as the catalogue's stored formats write them. A TDateTime is a day count with a
// fraction, days since 1899-12-30 (local time); the integer part is the day, the absolute value
// of the fraction the time of day.
//
// Format strings are the catalogue's own ("dd mmmm yyyy - hh:mm"), read without regard to case:
//   d dd          day of month, without / with a leading zero
//   ddd dddd      short / long day name;  ddddd dddddd  the locale's short / long date
//   m mm          month, or minutes right after an hour specifier (h, hh)
//   mmm mmmm      short / long month name
//   yy yyyy       two- / four-digit year (y and yyy count as yy and yyyy)
//   h hh  n nn  s ss  z zzz   hours, minutes, seconds, milliseconds
//   t tt          the locale's short / long time
//   am/pm a/p ampm  twelve-hour clock with a marker (hours then count 1 to 12)
//   c             the locale's short date and long time; the time is left out at midnight
//   /  :          the locale's date and time separators
//   "..." '...'   literal text; any other character stands for itself
// An empty format is "c", the system's default form.
//
// Thread rules: free functions without state; names and forms come from the default QLocale.

#include <QDateTime>
#include <QString>

using TDateTime = double;

QDateTime DateTimeFromDays(TDateTime value);
TDateTime DaysFromDateTime(const QDateTime& value);

QString FormatDateTime(const QString& format, TDateTime value);
