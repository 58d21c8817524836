/*
 * Orders texts through two ICU collators per thread, one ignoring case and one respecting it.
 * Comparison asks the chosen collator directly, while key building stores its order as bytes for
 * later comparison. If no collator could be opened, both fall back to plain code units.
 */
#include "util/KXCollation.h"

#include <QByteArray>
#include <QLocale>

#include <unicode/ucol.h>

namespace {

class TCollators
{
public:
    TCollators()
    {
        const QByteArray locale = QLocale().name().toLatin1();
        for (int i = 0; i < 2; ++i) {
            UErrorCode status = U_ZERO_ERROR;
            FCollators[i] = ucol_open(locale.constData(), &status);
            if (U_FAILURE(status) || !FCollators[i]) {
                // ICU functions do nothing when handed a failed status, so it must be reset before
                // the second try.
                status = U_ZERO_ERROR;
                FCollators[i] = ucol_open("", &status); // the root order
            }
        }
        // Without case: letters that differ only in case (or nothing at all) are equal.
        if (FCollators[0])
            ucol_setStrength(FCollators[0], UCOL_SECONDARY);
    }
    ~TCollators()
    {
        for (UCollator* c : FCollators)
            if (c)
                ucol_close(c);
    }
    TCollators(const TCollators&) = delete;
    TCollators& operator=(const TCollators&) = delete;

    UCollator* Get(bool caseSens) const { return FCollators[caseSens ? 1 : 0]; }

private:
    UCollator* FCollators[2] = {nullptr, nullptr};
};

UCollator* Collator(bool caseSens)
{
    // Built at the thread's first call and closed when the thread ends; a later change of the
    // default locale does not reach it.
    thread_local const TCollators collators;
    return collators.Get(caseSens);
}

const UChar* Units(QStringView s)
{
    static const UChar empty[1] = {0};
    // A null view has no characters to point at, so ICU gets a valid address with length 0.
    return s.isNull() ? empty : reinterpret_cast<const UChar*>(s.utf16());
}

} // namespace

int CollateTexts(QStringView a, QStringView b, bool caseSens)
{
    UCollator* collator = Collator(caseSens);
    if (!collator) {
        const int c = a.compare(b, caseSens ? Qt::CaseSensitive : Qt::CaseInsensitive);
        return (c > 0) - (c < 0);
    }
    switch (ucol_strcoll(collator, Units(a), int32_t(a.size()), Units(b), int32_t(b.size()))) {
    case UCOL_LESS: return -1;
    case UCOL_GREATER: return 1;
    default: return 0;
    }
}

void AppendCollationKey(QStringView text, bool caseSens, std::vector<uint8_t>& out)
{
    UCollator* collator = Collator(caseSens);
    const size_t start = out.size();
    if (!collator) {
        for (QChar c : text) {
            const char16_t u = caseSens ? c.unicode() : c.toCaseFolded().unicode();
            // High byte first, so that comparing bytes orders the units by value: U+0411 gives 04
            // 11.
            out.push_back(uint8_t(u >> 8));
            out.push_back(uint8_t(u));
        }
        return;
    }
    int32_t room = int32_t(text.size()) * 4 + 16;
    for (;;) {
        out.resize(start + size_t(room));
        const int32_t needed =
            ucol_getSortKey(collator, Units(text), int32_t(text.size()), out.data() + start, room);
        // ICU returns the full key length, final zero included, even when the room was too small;
        // the second pass then has exactly enough. A result of 0 appends nothing.
        if (needed <= room) {
            out.resize(start + size_t(needed > 0 ? needed - 1 : 0));
            return;
        }
        room = needed;
    }
}
