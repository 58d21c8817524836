/*
 * Turns a search value or an item into a yes-or-no test and runs it over the given list or the
 * whole catalogue. Exec and FindSame build a string filter, refresh it and test with CalculateOR,
 * while FindEq uses the catalogue's own comparison; all three leave the walk to Collect.
 * ReadFromReg and WriteToReg keep the field set, case flag and mode, the mode being held as the
 * filter's number.
 */
#include "browse/KXFinder.h"

#include "browse/KXFilters.h"
#include "catalogue/KXDataBase.h"
#include "platform/Registry.h"
#include "util/KXError.h"

QStringList ArtistIgnorPrefics = {QStringLiteral("the"), QStringLiteral("dj")};

namespace {

// s without the first ignored prefix it begins with, when that prefix is a word of its own:
// "The Beatles" becomes "Beatles", "Theatre" stays.
QString WithoutArtistPrefix(const QString& s)
{
    // Only the text is lowered here, so a prefix stored with capitals would never match.
    const QString lower = s.toLower();
    for (const QString& prefix : std::as_const(ArtistIgnorPrefics)) {
        if (prefix.isEmpty() || !lower.startsWith(prefix))
            continue;
        if (lower.size() > prefix.size() && lower[prefix.size()].isLetterOrNumber())
            continue;
        const QString rest = s.mid(prefix.size()).trimmed();
        // "The" alone leaves nothing after the prefix, so the text stays whole instead of becoming
        // an empty search.
        if (!rest.isEmpty())
            return rest;
    }
    return s;
}

} // namespace

TFinderWorkMode TKXFinder::FindMode() const
{
    // The check is needed on reading too, because ReadFromReg stores whatever number it finds.
    if (FFindMode < fmoContains || FFindMode > fmoWholeWords)
        throw EKXError(QStringLiteral("TKXFinder.GetFindMode - неверное значение поля FFindMode"));
    return TFinderWorkMode(FFindMode - fmoContains);
}

void TKXFinder::SetFindMode(int mode)
{
    if (mode < fmInclude || mode > fmWholeWord)
        throw EKXError(QStringLiteral("TKXFinder.SetFindMode - неверное значение поля FFindMode"));
    // Both enumerations list the six modes in the same order, so an offset of 2 converts them:
    // fmRegExp 4 becomes fmoRegExp 6.
    FFindMode = mode + fmoContains;
}

template <class TKeep> TDBFieldIDList TKXFinder::Collect(const TDBFieldIDList* findIn, TKeep keep)
{
    TDBFieldIDList result;
    FParent.BeginUpdate();
    try {
        const int count = findIn ? int(findIn->size()) : FParent.Count();
        for (int i = 0; i < count; ++i) {
            const TDBFieldID id = findIn ? (*findIn)[size_t(i)] : FParent.Items(i);
            if (id && keep(id))
                result.push_back(id);
        }
    } catch (...) {
        // keep may throw, for instance when the regular-expression budget runs out; BeginUpdate
        // must still be paired before the error goes on.
        FParent.EndUpdate();
        throw;
    }
    FParent.EndUpdate();
    return result;
}

TDBFieldIDList TKXFinder::Exec(const QString& value, const TDBFieldIDList* findIn)
{
    const uint8_t mode = uint8_t(int(FindMode()) + fmoContains);
    TKXFilterStr filter;
    for (TFields field : FFieldSet)
        filter.AddFrame(field, value, mode, FCaseSens, false);
    // A bad pattern raises here, before Collect opens the update.
    filter.Refresh();
    if (filter.Count() == 0)
        return {};
    return Collect(findIn, [&](TDBFieldID id) { return filter.CalculateOR(FParent, id); });
}

TDBFieldIDList TKXFinder::FindEq(TDBFieldID itemID, TFields field, const TDBFieldIDList* findIn)
{
    const TFieldEqFunction equal = FParent.GetEqFnc(field, true);
    return Collect(findIn, [&](TDBFieldID id) { return equal(itemID, id); });
}

TDBFieldIDList TKXFinder::FindSame(TDBFieldID itemID, TFields field, const TDBFieldIDList* findIn)
{
    QString s = FParent.FieldAsString(field, itemID, true).trimmed();
    TKXFilterStr filter;
    if (field == fkxArtist) {
        // "The Beatles" is sought as "Beatles", so items naming it without the article are found
        // too.
        s = WithoutArtistPrefix(s);
        filter.AddFrame(fkxArtist, s, fmoWholeWords, false, false);
        filter.AddFrame(fkxTitle, s, fmoWholeWords, false, false);
    } else {
        filter.AddFrame(field, s, fmoEquals, false, false);
    }
    filter.Refresh();
    return Collect(findIn, [&](TDBFieldID id) { return filter.CalculateOR(FParent, id); });
}

bool TKXFinder::ReadFromReg(const QString& regKey)
{
    try {
        TRegistry reg;
        if (!reg.OpenKey(regKey, true))
            return false;
        const QByteArray fields = reg.ReadBinaryData(QStringLiteral("Fields"));
        // An empty block keeps the current field set; otherwise the stored one replaces it.
        if (!fields.isEmpty()) {
            FFieldSet.clear();
            for (char code : fields)
                FieldSetInclude(FFieldSet, TFields(uint8_t(code)));
        }
        const QString mode = QStringLiteral("FindMode"), caseSens = QStringLiteral("CaseSens");
        FFindMode = reg.ValueExists(mode) ? reg.ReadInteger(mode) : fmoContains;
        FCaseSens = reg.ValueExists(caseSens) && reg.ReadBool(caseSens);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TKXFinder::WriteToReg(const QString& regKey) const
{
    try {
        TRegistry reg;
        if (!reg.OpenKey(regKey, true))
            return false;
        QByteArray fields;
        // One byte per field, as ReadFromReg expects.
        for (TFields field : FFieldSet)
            fields.append(char(field));
        reg.WriteBinaryData(QStringLiteral("Fields"), fields);
        reg.WriteInteger(QStringLiteral("FindMode"), FFindMode);
        reg.WriteBool(QStringLiteral("CaseSens"), FCaseSens);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
