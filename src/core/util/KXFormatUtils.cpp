#include "util/KXFormatUtils.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>

namespace {

const QDate DayZero(1899, 12, 30);
constexpr int64_t MSecsPerDay = 86400000;

struct TDateParts
{
    QDate Date;
    QTime Time;
};

// The days that dates may name: 0001-01-01 to 9999-12-31.
constexpr double FirstDay = -693593;
constexpr double LastDay = 2958465;

bool IsValidDateTime(double dateTime)
{
    return dateTime > FirstDay - 1 && dateTime < LastDay + 1; // false for NaN too
}

TDateParts DecodeDateTime(double dateTime)
{
    double days = std::trunc(dateTime);
    auto msecs = int64_t(std::llround(std::fabs(dateTime - days) * double(MSecsPerDay)));
    if (msecs >= MSecsPerDay) { // rounding reached the next midnight
        msecs -= MSecsPerDay;
        days += dateTime < 0 ? -1 : 1;
    }
    return {DayZero.addDays(int64_t(days)), QTime::fromMSecsSinceStartOfDay(int(msecs))};
}

// The first character of a Qt format that is neither a letter nor a quote.
QChar SeparatorOf(const QString& qtFormat, QChar fallback)
{
    for (const QChar c : qtFormat)
        if (!c.isLetter() && c != u'\'' && !c.isSpace())
            return c;
    return fallback;
}

bool StartsWithNoCase(QStringView text, qsizetype at, QLatin1StringView word)
{
    return text.mid(at).startsWith(word, Qt::CaseInsensitive);
}

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

QChar AsciiUpper(QChar c)
{
    return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c;
}

// The names and separators of the last locale a thread formatted with. A date text is made for
// every item of a run, and each question to the locale (the system's above all) costs far more
// than the text itself.
class TLocaleNames
{
public:
    static TLocaleNames& Of(const QLocale& locale)
    {
        thread_local TLocaleNames names;
        if (!names.FKnown || !(names.FLocale == locale)) {
            names = TLocaleNames();
            names.FLocale = locale;
            names.FKnown = true;
        }
        return names;
    }

    const QString& MonthName(int month, bool shortForm)
    {
        const size_t index = size_t(month - 1) + (shortForm ? 12 : 0);
        return Cached(FMonths[index], FMonthKnown[index], [&] {
            return FLocale.monthName(month, shortForm ? QLocale::ShortFormat : QLocale::LongFormat);
        });
    }

    const QString& DayName(int day, bool shortForm)
    {
        const size_t index = size_t(day - 1) + (shortForm ? 7 : 0);
        return Cached(FDays[index], FDayKnown[index], [&] {
            return FLocale.dayName(day, shortForm ? QLocale::ShortFormat : QLocale::LongFormat);
        });
    }

    QChar DateSeparator()
    {
        if (!FDateSeparatorKnown) {
            FDateSeparator = ::DateSeparator(FLocale);
            FDateSeparatorKnown = true;
        }
        return FDateSeparator;
    }

    QChar TimeSeparator()
    {
        if (!FTimeSeparatorKnown) {
            FTimeSeparator = ::TimeSeparator(FLocale);
            FTimeSeparatorKnown = true;
        }
        return FTimeSeparator;
    }

private:
    template <class TAsk>
    static const QString& Cached(QString& text, bool& known, TAsk ask)
    {
        if (!known) {
            text = ask();
            known = true;
        }
        return text;
    }

    QLocale FLocale;
    bool FKnown = false;
    std::array<QString, 24> FMonths;
    std::array<bool, 24> FMonthKnown{};
    std::array<QString, 14> FDays;
    std::array<bool, 14> FDayKnown{};
    QChar FDateSeparator, FTimeSeparator;
    bool FDateSeparatorKnown = false, FTimeSeparatorKnown = false;
};

// The text a formatter builds, in a buffer of its own: a date text is a few dozen characters
// put together one or two at a time, and becomes a QString once.
class TTextOut
{
public:
    TTextOut& operator+=(QChar c)
    {
        FUnits.append(c.unicode());
        return *this;
    }
    TTextOut& operator+=(QStringView text)
    {
        FUnits.append(text.utf16(), text.size());
        return *this;
    }
    QString Text() const { return QString(reinterpret_cast<const QChar*>(FUnits.constData()), FUnits.size()); }

private:
    QVarLengthArray<char16_t, 64> FUnits;
};

class TDateFormatter
{
public:
    TDateFormatter(const TDateParts& parts, const QLocale& locale)
        : FParts(parts), FLocale(locale), FNames(TLocaleNames::Of(locale))
    {
        FParts.Date.getDate(&FYear, &FMonth, &FDay); // each of year(), month() and day() works all three out
    }

    QString Run(QStringView format)
    {
        FFormat = format;
        FPos = 0;
        QChar last;
        while (FPos < FFormat.size()) {
            const QChar starter = FFormat[FPos];
            QChar token = AsciiUpper(starter);
            if (IsAsciiLetter(token)) {
                if (token == u'M' && last == u'H')
                    token = u'N';
                last = token;
            }
            Token(token, starter);
        }
        return FOut.Text();
    }

private:
    // Consumes the run of the character that starts here (exact case) and returns its length.
    int Count(QChar starter)
    {
        int count = 0;
        while (FPos < FFormat.size() && FFormat[FPos] == starter) {
            ++FPos;
            ++count;
        }
        return count;
    }

    // The digits of a value that is never negative here, with leading zeros up to digits.
    void Number(int value, int digits)
    {
        char16_t buffer[12];
        int length = 0;
        do {
            buffer[length++] = char16_t(u'0' + value % 10);
            value /= 10;
        } while (value > 0 && length < 12);
        for (int i = length; i < digits; ++i)
            FOut += u'0';
        while (length > 0)
            FOut += QChar(buffer[--length]);
    }

    void Token(QChar token, QChar starter)
    {
        const QDate& date = FParts.Date;
        const QTime& time = FParts.Time;
        switch (token.unicode()) {
        case 'Y': {
            const int count = Count(starter);
            if (count <= 2)
                Number(FYear % 100, 2);
            else
                Number(FYear, 4);
            return;
        }
        case 'M': {
            const int count = Count(starter);
            if (count <= 2)
                Number(FMonth, count);
            else
                FOut += FNames.MonthName(FMonth, count == 3);
            return;
        }
        case 'D': {
            const int count = Count(starter);
            if (count <= 2)
                Number(FDay, count);
            else if (count <= 4)
                FOut += FNames.DayName(date.dayOfWeek(), count == 3);
            else
                FOut += FLocale.toString(date, count == 5 ? QLocale::ShortFormat : QLocale::LongFormat);
            return;
        }
        case 'H': {
            const int count = std::min(Count(starter), 2);
            int hour = time.hour();
            if (TwelveHourClockAhead()) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            Number(hour, count);
            return;
        }
        case 'N': Number(time.minute(), std::min(Count(starter), 2)); return;
        case 'S': Number(time.second(), std::min(Count(starter), 2)); return;
        case 'Z': Number(time.msec(), std::min(Count(starter), 3)); return;
        case 'T': LocaleTime(Count(starter) == 1 ? QLocale::ShortFormat : QLocale::LongFormat); return;
        case 'C':
            Count(starter);
            FOut += FLocale.toString(date, QLocale::ShortFormat);
            if (time.msecsSinceStartOfDay() != 0) {
                FOut += u' ';
                LocaleTime(QLocale::LongFormat);
            }
            return;
        case 'A': AmPm(); return;
        case 'G': Count(starter); return; // era names: none in the locales we show
        case '/': FOut += FNames.DateSeparator(); ++FPos; return;
        case ':': FOut += FNames.TimeSeparator(); ++FPos; return;
        case '"': case '\'': Quoted(starter); return;
        default: FOut += starter; ++FPos; return;
        }
    }

    void LocaleTime(QLocale::FormatType type) { FOut += FLocale.toString(FParts.Time, type); }

    // An hour is on the 12-hour clock when an am/pm marker follows before the next hour.
    bool TwelveHourClockAhead() const
    {
        bool quoted = false;
        for (qsizetype p = FPos; p < FFormat.size(); ++p) {
            const QChar c = FFormat[p];
            if (c == u'\'' || c == u'"')
                quoted = !quoted;
            else if (!quoted && (c == u'a' || c == u'A'))
                return StartsWithNoCase(FFormat, p, QLatin1StringView("am/pm")) ||
                       StartsWithNoCase(FFormat, p, QLatin1StringView("a/p")) ||
                       StartsWithNoCase(FFormat, p, QLatin1StringView("ampm"));
            else if (!quoted && (c == u'h' || c == u'H'))
                return false;
        }
        return false;
    }

    void AmPm()
    {
        const bool pm = FParts.Time.hour() >= 12;
        if (StartsWithNoCase(FFormat, FPos, QLatin1StringView("am/pm"))) {
            FOut += FFormat.mid(FPos + (pm ? 3 : 0), 2);
            FPos += 5;
        } else if (StartsWithNoCase(FFormat, FPos, QLatin1StringView("a/p"))) {
            FOut += FFormat[FPos + (pm ? 2 : 0)];
            FPos += 3;
        } else if (StartsWithNoCase(FFormat, FPos, QLatin1StringView("ampm"))) {
            FOut += pm ? FLocale.pmText() : FLocale.amText();
            FPos += 4;
        } else {
            FOut += FFormat[FPos];
            ++FPos;
        }
    }

    void Quoted(QChar quote)
    {
        const qsizetype end = FFormat.indexOf(quote, FPos + 1);
        const qsizetype stop = end < 0 ? FFormat.size() : end;
        FOut += FFormat.mid(FPos + 1, stop - FPos - 1);
        FPos = end < 0 ? stop : end + 1;
    }

    const TDateParts FParts;
    int FYear = 0, FMonth = 0, FDay = 0;
    const QLocale& FLocale;
    TLocaleNames& FNames;
    QStringView FFormat;
    qsizetype FPos = 0;
    TTextOut FOut;
};

} // namespace

double DateTimeFromQt(const QDateTime& dateTime)
{
    const double days = double(DayZero.daysTo(dateTime.date()));
    const double fraction = double(dateTime.time().msecsSinceStartOfDay()) / double(MSecsPerDay);
    // Before day zero the time still counts forward from midnight: -1 + 0.25 is -1.25.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime DateTimeToQt(double dateTime)
{
    if (!IsValidDateTime(dateTime))
        return QDateTime();
    const TDateParts parts = DecodeDateTime(dateTime);
    return QDateTime(parts.Date, parts.Time);
}

double NowDateTime()
{
    // Called for every changed field of a batch. The local time of a second is worked out
    // once (localtime_r reads the zone rules once per process, where
    // QDateTime::currentDateTime() rereads them on every call); calls within the same second
    // only add their milliseconds. Zone changes fall on whole seconds, so nothing is lost.
    struct TSecondStart {
        std::time_t Seconds = -1;
        qint64 Days = 0;
        int MSecs = 0; // of the day, at the second's start
    };
    thread_local TSecondStart cached;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                            now.time_since_epoch()).count() % 1000;
    if (seconds != cached.Seconds) {
        std::tm local{};
        if (!localtime_r(&seconds, &local))
            return DateTimeFromQt(QDateTime::currentDateTime());
        // The fields are local time already: no QDateTime, which would look the zone up again.
        const QDate date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        const QTime time(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59));
        cached = {seconds, DayZero.daysTo(date), time.msecsSinceStartOfDay()};
    }
    return double(cached.Days) + double(cached.MSecs + int(millis)) / double(MSecsPerDay);
}

QString FormatDateTime(const QString& format, double dateTime, const QLocale& locale)
{
    if (!IsValidDateTime(dateTime))
        return QString();
    TDateFormatter formatter(DecodeDateTime(dateTime), locale);
    return formatter.Run(format.isEmpty() ? QStringView(u"c") : QStringView(format));
}

QString FloatToStr(double value, const QLocale& locale)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");
    // Fifteen significant digits: "d.dddddddddddddde+XX".
    const QString scientific = QString::number(std::fabs(value), 'e', 14);
    const qsizetype e = scientific.indexOf(u'e');
    QString digits = scientific.left(e).remove(u'.');
    const int exponent = scientific.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    const QChar separator = DecimalSeparator(locale);
    QString text = value < 0 ? QStringLiteral("-") : QString();
    if (exponent >= 15 || std::fabs(value) < 0.00001) {
        text += digits.left(1);
        if (digits.size() > 1)
            text += separator + digits.mid(1);
        return text + u'E' + QString::number(exponent);
    }
    if (exponent < 0)
        return text + u'0' + separator + QString(-exponent - 1, u'0') + digits;
    const qsizetype integerDigits = exponent + 1;
    text += digits.left(integerDigits).leftJustified(integerDigits, u'0');
    if (digits.size() > integerDigits)
        text += separator + digits.mid(integerDigits);
    return text;
}

QChar DecimalSeparator(const QLocale& locale)
{
    const QString point = locale.decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}

QChar DateSeparator(const QLocale& locale)
{
    return SeparatorOf(locale.dateFormat(QLocale::ShortFormat), u'/');
}

QChar TimeSeparator(const QLocale& locale)
{
    return SeparatorOf(locale.timeFormat(QLocale::ShortFormat), u':');
}
