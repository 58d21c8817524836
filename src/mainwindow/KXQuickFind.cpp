/*
 * Carries a search text through the finder and hands the outcome to callbacks that the owner may
 * set. QuickFind is the common path: search first, then fill the list, then record the text; a
 * failure or an empty result leaves before the list or the history is touched. QuickFindInMode
 * wraps that path in a temporary finder mode, while ApplyFinderSettings changes the finder
 * lastingly. The history is kept between runs as numbered values.
 */
#include "mainwindow/KXQuickFind.h"

#include "platform/RegIniFile.h"
#include "util/KXError.h"
#include "views/list/KXList.h"
#include "views/list/VTHighLightOptions.h"

namespace {

constexpr int NotFoundImage = 0;
constexpr int ErrorImage = 0;

} // namespace

QString TKXQuickFind::NotFoundText(const QString& value)
{
    return QStringLiteral("\"%1\" не найдено в базе данных.").arg(value);
}

void TKXQuickFind::TellUser(const QString& text, int imageIndex) const
{
    if (Toast)
        Toast(text, imageIndex);
}

bool TKXQuickFind::QuickFind(const QString& value)
{
    if (value.isEmpty())
        return false;
    TDBFieldIDList found;
    try {
        found = FFinder.Exec(value, nullptr);
    } catch (const EKXError& error) {
        TellUser(error.Message(), ErrorImage);
        return false;
    }
    if (found.empty()) {
        TellUser(NotFoundText(value), NotFoundImage);
        return false;
    }
    if (TKXList* list = MainList ? MainList() : nullptr)
        ShowFound(*list, found, value);
    // The text is recorded and true returned even when MainList is unset or gives no list.
    FHistory.Add(value);
    if (OnHistoryChanged)
        OnHistoryChanged();
    return true;
}

void TKXQuickFind::ShowFound(TKXList& list, const TDBFieldIDList& found, const QString& value)
{
    list.SetItems(found, kxlkFound, nullptr, value, false, FoundImageIndex);
    TVTHighLightOptions* options = list.HighLightOptions();
    if (!options)
        return;
    options->SetCaseSens(FFinder.CaseSens());
    options->SetHighLightText(value);
    options->SetSelectionOnly(false);
    // Read from the finder while a mode set by QuickFindInMode is still in force, so the
    // highlighting matches the search just made.
    options->SetFirstOnly(FFinder.FindMode() == fmBeginer);
    options->SetHLFocusPos(-1);
    options->SetNeedHighLight(true);
}

bool TKXQuickFind::QuickFindInMode(const QString& value, TFinderWorkMode mode)
{
    // Stays fmInclude when the stored mode cannot be read, and the restore below then writes
    // fmInclude in its place.
    TFinderWorkMode remembered = fmInclude;
    try {
        remembered = FFinder.FindMode();
    } catch (const EKXError&) {
        // A damaged stored mode comes back as the default one.
    }
    // The destructor puts the mode back on every way out, after QuickFind has finished its
    // highlighting. OnModeChanged is not called, so the marks keep showing the lasting mode.
    struct TRestore
    {
        TKXFinder& Finder;
        TFinderWorkMode Mode;
        ~TRestore() { Finder.SetFindMode(Mode); }
    } restore{FFinder, remembered};
    FFinder.SetFindMode(mode);
    return QuickFind(value);
}

void TKXQuickFind::ApplyFinderSettings(const TFieldSet& fieldSet, int mode, bool caseSens)
{
    FFinder.SetFieldSet(fieldSet);
    FFinder.SetFindMode(mode);
    FFinder.SetCaseSens(caseSens);
    if (OnModeChanged)
        OnModeChanged();
}

void TKXQuickFind::LoadHistory(const QString& regKey)
{
    const TRegIniFile ini(regKey);
    QStringList entries;
    for (int i = 1; i <= TKXQuickFindHistory::Limit; ++i) {
        const QString value = ini.ReadString(QString(), QString::number(i), QString());
        // SaveHistory blanks unused slots, so the first empty value ends the list.
        if (value.isEmpty())
            break;
        entries << value;
    }
    FHistory.SetEntries(entries);
}

void TKXQuickFind::SaveHistory(const QString& regKey) const
{
    TRegIniFile ini(regKey);
    const QStringList& entries = FHistory.Entries();
    // Writes every slot: with 3 entries, values 4 to 40 become empty, and leftovers of a longer
    // history are not read back.
    for (int i = 1; i <= TKXQuickFindHistory::Limit; ++i)
        ini.WriteString(QString(), QString::number(i), i <= entries.size() ? entries[i - 1] : QString());
}
