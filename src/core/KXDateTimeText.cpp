#include "KXDateTimeText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

const QDate DayZero(1899, 12, 30);
constexpr qint64 MsecPerDay = 86400000;

// The locale's long time form without the time-zone part that Qt adds.
QString LongTimeForm(const QLocale& locale)
{
    QString form = locale.timeFormat(QLocale::LongFormat);
    form.remove(u't');
    return form.trimmed();
}

// Takes the first character that is not a letter, quote or space: "dd.MM.yyyy" gives a dot. The
// fallback serves forms without one.
QChar SeparatorOf(const QString& form, QChar fallback)
{
    for (QChar c : form)
        if (!c.isLetter() && c != u'\'' && c != u' ')
            return c;
    return fallback;
}

class TFormatter
{
public:
    TFormatter(const QString& format, const QDateTime& at) : F(format), At(at) {}

    QString Run()
    {
        Out.reserve(F.size() + 16);
        while (I < F.size())
            Step();
        return Out;
    }

private:
    // Past the end this gives a null QChar, which equals no letter and so ends the loop in Run.
    QChar Lower(qsizetype i) const { return i < F.size() ? F.at(i).toLower() : QChar(); }

    // The length of the run of the same letter (either case) at I.
    qsizetype Run(QChar letter) const
    {
        qsizetype n = 0;
        while (Lower(I + n) == letter)
            ++n;
        return n;
    }

    bool StartsHere(QStringView word) const
    {
        return F.mid(I, word.size()).compare(word, Qt::CaseInsensitive) == 0;
    }

    static QString Two(int v) { return QString::number(v).rightJustified(2, u'0'); }

    int Hour() const
    {
        const int h = At.time().hour();
        if (!TwelveHours())
            return h;
        // Midnight and noon both show as 12, and 15 shows as 3.
        return h % 12 == 0 ? 12 : h % 12;
    }

    // Whether a marker later in the format asks for the twelve-hour clock.
    bool TwelveHours() const
    {
        // The search covers the whole format, so a marker placed before the hour counts too.
        const QString rest = F.toLower();
        return rest.contains(u"am/pm") || rest.contains(u"a/p") || rest.contains(u"ampm");
    }

    void Step()
    {
        const QChar c = F.at(I);
        const QChar l = c.toLower();
        if (c == u'"' || c == u'\'') {
            const qsizetype end = F.indexOf(c, I + 1);
            const qsizetype stop = end < 0 ? F.size() : end;
            Out += F.mid(I + 1, stop - I - 1);
            I = stop + 1;
            return;
        }
        // The markers are tested before the single letters, or the m in "am/pm" would be read as a
        // month. Only "ampm" takes its text from the locale.
        if (StartsHere(u"am/pm")) {
            Out += At.time().hour() < 12 ? u"am" : u"pm";
            I += 5;
            return;
        }
        if (StartsHere(u"a/p")) {
            Out += At.time().hour() < 12 ? u'a' : u'p';
            I += 3;
            return;
        }
        if (StartsHere(u"ampm")) {
            Out += At.time().hour() < 12 ? Locale.amText() : Locale.pmText();
            I += 4;
            return;
        }
        const qsizetype n = l.isLetter() ? Run(l) : 1;
        // The flag is cleared up front; an hour sets it again, and a colon or another non-letter
        // in the default branch restores it. A slash does not, so the m in "h/m" is the month.
        const bool wasHour = LastWasHour;
        LastWasHour = false;
        const QDate d = At.date();
        const QTime t = At.time();
        switch (l.unicode()) {
        case u'c':
            Out += Locale.toString(d, QLocale::ShortFormat);
            if (t != QTime(0, 0))
                Out += u' ' + Locale.toString(t, LongTimeForm(Locale));
            I += 1;
            return;
        case u'd':
            if (n >= 6) {
                Out += Locale.toString(d, QLocale::LongFormat);
            } else if (n == 5) {
                Out += Locale.toString(d, QLocale::ShortFormat);
            } else if (n == 4) {
                Out += Locale.dayName(d.dayOfWeek(), QLocale::LongFormat);
            } else if (n == 3) {
                Out += Locale.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            } else {
                Out += n == 2 ? Two(d.day()) : QString::number(d.day());
            }
            I += std::min<qsizetype>(n, 6);
            return;
        case u'm':
            // Only one or two m's can be minutes. They also use up the flag, so in "hh:mm:mm" the
            // second mm is the month.
            if (wasHour && n <= 2) {
                Out += n == 2 ? Two(t.minute()) : QString::number(t.minute());
            } else if (n >= 4) {
                Out += Locale.monthName(d.month(), QLocale::LongFormat);
            } else if (n == 3) {
                Out += Locale.monthName(d.month(), QLocale::ShortFormat);
            } else {
                Out += n == 2 ? Two(d.month()) : QString::number(d.month());
            }
            I += std::min<qsizetype>(n, 4);
            return;
        case u'y':
            if (n >= 3) {
                Out += QString::number(d.year()).rightJustified(4, u'0');
                I += std::min<qsizetype>(n, 4);
            } else {
                Out += Two(d.year() % 100);
                I += n;
            }
            return;
        case u'h':
            Out += n >= 2 ? Two(Hour()) : QString::number(Hour());
            LastWasHour = true;
            I += std::min<qsizetype>(n, 2);
            return;
        case u'n':
            Out += n >= 2 ? Two(t.minute()) : QString::number(t.minute());
            I += std::min<qsizetype>(n, 2);
            return;
        case u's':
            Out += n >= 2 ? Two(t.second()) : QString::number(t.second());
            I += std::min<qsizetype>(n, 2);
            return;
        case u'z':
            // At 7 ms, z and zz both write 7, while zzz writes 007.
            Out += n >= 3 ? QString::number(t.msec()).rightJustified(3, u'0') : QString::number(t.msec());
            I += n >= 3 ? 3 : n;
            return;
        case u't':
            Out += Locale.toString(t, n >= 2 ? LongTimeForm(Locale) : Locale.timeFormat(QLocale::ShortFormat));
            I += std::min<qsizetype>(n, 2);
            return;
        case u'/':
            Out += SeparatorOf(Locale.dateFormat(QLocale::ShortFormat), u'.');
            I += 1;
            return;
        case u':':
            Out += SeparatorOf(Locale.timeFormat(QLocale::ShortFormat), u':');
            LastWasHour = wasHour; // in "hh:mm" the m still means minutes
            I += 1;
            return;
        default:
            Out += c;
            // An unknown letter ends the hour context, but spaces and dashes keep it, so "h - m"
            // still writes minutes.
            if (!l.isLetter())
                LastWasHour = wasHour; // separators between hours and minutes
            I += 1;
            return;
        }
    }

    // A reference, so the string must outlive the formatter; FormatDateTime holds it in a local.
    const QString& F;
    const QDateTime At;
    const QLocale Locale;
    QString Out;
    qsizetype I = 0;
    bool LastWasHour = false;
};

} // namespace

QDateTime DateTimeFromDays(TDateTime value)
{
    // This has to come before the clamp, which would let a NaN through. Such values become day
    // zero.
    if (!std::isfinite(value))
        value = 0;
    value = std::clamp(value, -693593.0, 2958465.99999999); // years 1 to 9999
    // Truncating towards zero keeps the time of day positive before 1899: -1.25 is day -1 with a
    // fraction of 0.25, that is 1899-12-29 06:00.
    const double day = std::trunc(value);
    qint64 ms = std::llround(std::fabs(value - day) * double(MsecPerDay));
    // A fraction just below 1 can round up to a full day, which addMSecs would wrap to 00:00 of
    // the same date; the cap gives 23:59:59.999.
    ms = std::min(ms, MsecPerDay - 1);
    return QDateTime(DayZero.addDays(qint64(day)), QTime(0, 0).addMSecs(int(ms)));
}

TDateTime DaysFromDateTime(const QDateTime& value)
{
    const double days = double(DayZero.daysTo(value.date()));
    const double fraction = double(value.time().msecsSinceStartOfDay()) / double(MsecPerDay);
    // Before day zero the fraction is subtracted to mirror DateTimeFromDays: 06:00 on day -1 gives
    // -1.25. On day zero itself -0.25 and 0.25 mean the same time, and the result is 0.25.
    return days >= 0 ? days + fraction : days - fraction;
}

QString FormatDateTime(const QString& format, TDateTime value)
{
    const QString form = format.isEmpty() ? QStringLiteral("c") : format;
    return TFormatter(form, DateTimeFromDays(value)).Run();
}
