/*
 * Edits a private copy of the selected catalogue items, split into groups that share one value of
 * the master field. Edits go into the buffer and mark the pair of item and field as touched;
 * untouched pairs keep following the catalogue through a listener. Changes compares the touched
 * pairs with the catalogue, Write hands the differences to a background run, and FinishWrite
 * brings what was written back into the catalogue and records an undo list. Group numbers are
 * valid only until the groups are next rebuilt, while edits survive the rebuild because they
 * belong to items.
 */
#include "filework/ui/FileEditorModel.h"

#include "browse/KXDBItemsCollecror.h"
#include "catalogue/KXNotifications.h"
#include "filework/KXExportArrayHelper.h"
#include "filework/KXFileSupportPlugInList.h"
#include "filework/KXPlugInManager.h"
#include "filework/KXViewServices.h"
#include "platform/DriveTable.h"
#include "templates/FileNameToTagProcessor.h"
#include "util/BroxPathUtils.h"
#include "util/BroxShellUtils.h"
#include "util/BroxTextUtils.h"
#include "util/KXQuestions.h"
#include "util/Vardo_String.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

bool InList(std::initializer_list<TFields> list, TFields field)
{
    return std::find(list.begin(), list.end(), field) != list.end();
}

// GroupItems returns a reference, so its answer for a bad group number must outlive the call.
const TDBFieldIDList kNoItems;

} // namespace

const TFieldSet& TagEditorDefaultFields()
{
    static const TFieldSet fields{fkxTitle,    fkxArtist, fkxAlbum,     fkxAlbumArtist, fkxTrack,
                                  fkxDate,     fkxGenre,  fkxComposer,  fkxPublisher,   fkxCopyright,
                                  fkxURL,      fkxComment, fkxLirics};
    return fields;
}

bool IsNumericEditorField(TFields field)
{
    return InList({fkxPlayCount, fkxPlayListEntryCnt, fkxRotation, fkxBitRate, fkxSampleRate, fkxAccesCount,
                   fkxSkipCount, fkxBPM, fkxGain, fkxUserFlag, fkxHiden, fkxNL, fkxFlag4, fkxFlag5, fkxFlag6,
                   fkxFlag7, fkxFlag8},
                  field);
}

bool IsDateEditorField(TFields field)
{
    return InList({fkxLastChangeListTime, fkxLastPlayedTime, fkxAddedTime, fkxFileDate}, field);
}

bool IsMultiLineEditorField(TFields field)
{
    return IsMultiLineField(field);
}

bool OffersValueList(TFields field)
{
    return InList({fkxArtist, fkxAlbumArtist, fkxAlbum, fkxGenre, fkxLang, fkxDate, fkxTempo, fkxMod,
                   fkxFullAlbumName, fkxAlbumType, fkxPublisher, fkxComposer},
                  field);
}

bool IsEditableEditorField(TFields field)
{
    return IsEditableField(field);
}

// Changes in another database are ignored: only a field change in the buffer's own parent starts
// FollowParent.
class TFileEditorModel::TParentListener : public TKXDBControlsNotificator
{
public:
    explicit TParentListener(TFileEditorModel& model) : FModel(model) {}
    void KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void*, void*) override
    {
        if (reason == kxnFieldsChanged && dataBase == &FModel.FBuffer->Parent())
            FModel.FollowParent();
    }

private:
    TFileEditorModel& FModel;
};

TFileEditorModel::TFileEditorModel(TCustomKXDataSet& dataSet, const TDBFieldIDList& items, TFields masterField,
                                   const TFieldSet& fields)
    : FDataSet(dataSet), FMasterField(masterField), FFields(fields)
{
    // The read lock covers only the copying of the items. Grouping afterwards works on the buffer
    // alone, and the listener comes last because its handler uses FBuffer.
    TKXDataBase& db = dataSet.DataBase();
    auto lock = db.ReadLock();
    FBuffer = std::make_unique<TKXDataBaseBuffer>(db, items);
    lock.unlock();
    RebuildGroups();
    FListener = std::make_unique<TParentListener>(*this);
}

// Carries catalogue changes into the copies without losing edits. If a title goes from "A" to "B"
// in the catalogue, an untouched copy becomes "B", while a copy edited to "C" stays "C". The
// groups are not rebuilt here, even if the master field's value changed.
void TFileEditorModel::FollowParent()
{
    const TKXDataBase& parent = FBuffer->Parent();
    bool changed = false;
    FBuffer->BeginUpdate();
    for (int i = 0; i < FBuffer->Count(); ++i) {
        const TDBFieldID copy = FBuffer->Items(i);
        const TDBFieldID source = FBuffer->ParentLink().Items(i);
        if (!source)
            continue;
        for (TFields field : FFields) {
            const QString value = parent.FieldAsString(field, source, false);
            // Comparing before the change keeps OnParentChanged quiet when the catalogue's change
            // did not alter a value held here.
            if (!Touched(copy, field) && FBuffer->FieldAsString(field, copy, false) != value &&
                FBuffer->ChangeFieldValue(field, copy, value))
                changed = true;
        }
    }
    FBuffer->EndUpdate();
    if (changed && OnParentChanged)
        OnParentChanged();
}

TFileEditorModel::~TFileEditorModel()
{
    // The handlers of both runs capture this, so each run must be stopped and waited for before
    // the members they use are destroyed.
    for (TDBTagReaderThread* run : {static_cast<TDBTagReaderThread*>(FRun.get()), FReadRun.get()})
        if (run) {
            run->Abort();
            run->wait();
        }
}

void TFileEditorModel::SetMasterField(TFields field)
{
    FMasterField = field;
    RebuildGroups();
}

// Only the lists of IDs and titles are rebuilt, so buffer values and touched marks stay. Returns
// the group to show: the first one titled keepTitle, else 0, or -1 when there are no items. With
// titles "A", "B", "C", keeping "B" gives 1 and keeping "X" gives 0. FGroups and FGroupTitles must
// stay parallel, as one index serves both.
int TFileEditorModel::RebuildGroups(const QString& keepTitle)
{
    FGroups.clear();
    FGroupTitles.clear();
    const TDBFieldIDList all = FBuffer->AllItem();
    // By file path each item is a group of its own, so the collector is not needed.
    if (FMasterField == fkxFilePath) {
        for (TDBFieldID id : all) {
            FGroups.push_back({id});
            FGroupTitles.push_back(FBuffer->FieldAsString(fkxFilePath, id, true));
        }
    } else {
        TKXDBItemsCollecror collector(*FBuffer);
        collector.Execute(all, FMasterField, 0, true);
        for (int32_t i = 0; i < collector.Count(); ++i) {
            FGroups.push_back(collector.GetItem(i)->Data);
            FGroupTitles.push_back(collector.GetItem(i)->Title);
        }
    }
    if (FGroups.empty())
        return -1;
    const auto kept = std::find(FGroupTitles.begin(), FGroupTitles.end(), keepTitle);
    return kept == FGroupTitles.end() ? 0 : int(kept - FGroupTitles.begin());
}

QString TFileEditorModel::GroupTitle(int group) const
{
    return group >= 0 && group < GroupCount() ? FGroupTitles[size_t(group)] : QString();
}

// A number out of range, -1 included, gives an empty list; Value, IsMixed and SetValue rely on
// this instead of checking the range themselves.
const TDBFieldIDList& TFileEditorModel::GroupItems(int group) const
{
    return group >= 0 && group < GroupCount() ? FGroups[size_t(group)] : kNoItems;
}

// The first item speaks for the group; IsMixed tells whether the others agree with it.
QString TFileEditorModel::Value(int group, TFields field) const
{
    const TDBFieldIDList& items = GroupItems(group);
    return items.empty() ? QString() : FBuffer->FieldAsString(field, items.front(), false);
}

bool TFileEditorModel::IsMixed(int group, TFields field) const
{
    const TDBFieldIDList& items = GroupItems(group);
    const QString first = Value(group, field);
    return std::any_of(items.begin(), items.end(),
                       [&](TDBFieldID id) { return FBuffer->FieldAsString(field, id, false) != first; });
}

// Gives every item of the group the same text. False means nothing was changed: an empty group, a
// field that can't be edited, or a text all items already hold.
bool TFileEditorModel::SetValue(int group, TFields field, const QString& text)
{
    const TDBFieldIDList& items = GroupItems(group);
    if (items.empty() || !IsEditableEditorField(field))
        return false;
    const bool differs = std::any_of(items.begin(), items.end(),
                                     [&](TDBFieldID id) { return FBuffer->FieldAsString(field, id, false) != text; });
    if (!differs || !FBuffer->ChangeFieldValueInList(field, items, text))
        return false;
    // Items that already held the text are touched too. With "Rock" and "Pop" set to "Rock", both
    // are marked, but Changes later drops the first if the catalogue also has "Rock".
    for (TDBFieldID id : items)
        Touch(id, field);
    return true;
}

bool TFileEditorModel::CopyToAll(TFields field, const QString& text)
{
    bool changed = false;
    FBuffer->BeginUpdate();
    // SetValue stands left of the || so that it runs for every group, even once changed is true.
    for (int g = 0; g < GroupCount(); ++g)
        changed = SetValue(g, field, text) || changed;
    FBuffer->EndUpdate();
    return changed;
}

// Converts item by item rather than group by group, so a mixed group keeps its differences. Only
// values the conversion really alters are touched. A negative fromGroup starts at the first group.
bool TFileEditorModel::ConvertValues(const TFieldSet& fields, int fromGroup,
                                     const std::function<QString(const QString&)>& convert)
{
    bool changed = false;
    FBuffer->BeginUpdate();
    for (int g = std::max(0, fromGroup); g < GroupCount(); ++g)
        for (TFields field : fields) {
            if (!IsEditableEditorField(field))
                continue;
            for (TDBFieldID id : FGroups[size_t(g)]) {
                const QString value = FBuffer->FieldAsString(field, id, false);
                const QString converted = convert(value);
                if (converted != value && FBuffer->ChangeFieldValue(field, id, converted)) {
                    Touch(id, field);
                    changed = true;
                }
            }
        }
    FBuffer->EndUpdate();
    return changed;
}

bool TFileEditorModel::ChangeCase(TFields field, uint8_t mode)
{
    // The :: picks the text function; without it the name would find this member.
    return ConvertValues({field}, 0, [mode](const QString& value) { return ::ChangeCase(value, mode); });
}

bool TFileEditorModel::StringCut(int leftCut, int rightCut, bool doTrim, const TFieldSet& fields)
{
    return ConvertValues(fields, 0, [=](const QString& value) { return CutText(value, leftCut, rightCut, doTrim); });
}

bool TFileEditorModel::ReplaceAll(const QString& find, const QString& replace, bool caseSens, bool wholeWord,
                                  const TFieldSet& fields, int fromGroup)
{
    // An empty search text would match at every position and insert the replacement between all
    // characters.
    if (find.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = caseSens ? Qt::CaseSensitive : Qt::CaseInsensitive;
    return ConvertValues(fields, fromGroup, [&](const QString& value) {
        if (wholeWord)
            return value.compare(find, cs) == 0 ? replace : value;
        // The replacement works in place, so it needs a copy of the const value.
        return QString(value).replace(find, replace, cs);
    });
}

// The search starts at place and leaves the match there. To go on, the caller must move Pos past
// the match, or the same one is found again: in "la la", "la" is found at 0, and from Pos 2 at 3.
// Only the value of each group's first item is searched, whereas ReplaceAll goes through every
// item.
bool TFileEditorModel::FindNext(const QString& find, bool caseSens, bool wholeWord, const TFieldSet& fields,
                                TFindPlace& place) const
{
    if (find.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = caseSens ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (; place.Group < GroupCount(); ++place.Group, place.Field = 0, place.Pos = 0)
        for (; place.Field < int(fields.size()); ++place.Field, place.Pos = 0) {
            const QString value = Value(place.Group, fields[size_t(place.Field)]);
            // A whole-value match can only lie at 0, so a search resumed with a larger Pos moves
            // on to the next field.
            const int pos = wholeWord ? (place.Pos == 0 && value.compare(find, cs) == 0 ? 0 : -1)
                                      : int(value.indexOf(find, place.Pos, cs));
            if (pos >= 0) {
                place.Pos = pos;
                return true;
            }
        }
    return false;
}

// Parses the text of each group's first item and gives the resulting values to the whole group.
// Text that the template processor rejects leaves its group as it was.
bool TFileEditorModel::DoFNToTag(const QString& shablon, TFields fromField, int group, bool applyToAll,
                                 const TFieldSet& allowed)
{
    TFileNameToTagProcessor processor(shablon);
    bool changed = false;
    FBuffer->BeginUpdate();
    // With 5 groups and group 2 shown, this runs over 2 alone, or over 0 to 4 when applying to
    // all.
    for (int g = applyToAll ? 0 : group; g < (applyToAll ? GroupCount() : group + 1); ++g) {
        const TDBFieldIDList& items = GroupItems(g);
        if (items.empty())
            continue;
        QString text = FBuffer->FieldAsString(fromField, items.front(), true);
        // Without this the extension would end up in the value of the template's last field.
        if (fromField == fkxFilePath)
            text = PathWithoutExtension(text);
        if (!processor.Execute(text))
            continue;
        // A template may name fields outside the allowed set; their values are dropped.
        for (const TDBValue& value : processor.ValueArray)
            if (IsEditableEditorField(value.Field) && FieldSetIndexOf(allowed, value.Field) >= 0)
                changed = SetValue(g, value.Field, value.Value) || changed;
    }
    FBuffer->EndUpdate();
    return changed;
}

// A negative group restores every item. Removing the touched marks lets the fields follow the
// catalogue again.
void TFileEditorModel::Restore(int group, const TFieldSet& fields)
{
    const TDBFieldIDList items = group < 0 ? FBuffer->AllItem() : GroupItems(group);
    FBuffer->UpdateFromParent(items, fields);
    for (TDBFieldID id : items)
        for (TFields field : fields)
            FTouched.remove({id, int(field)});
}

// Copies and their catalogue items are paired by index in the buffer and its ParentLink. Gives
// null when the copy is not in the buffer.
TDBFieldID TFileEditorModel::SourceOf(TDBFieldID copy) const
{
    for (int i = 0; i < FBuffer->Count(); ++i)
        if (FBuffer->Items(i) == copy)
            return FBuffer->ParentLink().Items(i);
    return nullptr;
}

// Copies without a catalogue item are left out, so positions in the result need not match those in
// copies.
TDBFieldIDList TFileEditorModel::SourcesOf(const TDBFieldIDList& copies) const
{
    TDBFieldIDList sources;
    for (TDBFieldID copy : copies)
        if (const TDBFieldID source = SourceOf(copy))
            sources.push_back(source);
    return sources;
}

TDBFieldID TFileEditorModel::CopyOf(TDBFieldID source) const
{
    const TCustomDBIDList& links = FBuffer->ParentLink();
    for (int i = 0; i < FBuffer->Count(); ++i)
        if (links.List[size_t(i)] == source)
            return FBuffer->Items(i);
    return nullptr;
}

// A change must be both touched and different. A title edited from "A" to "B" and back to "A" is
// touched but not listed, so its file is not written for it.
std::vector<TFileEditorModel::TChange> TFileEditorModel::Changes() const
{
    std::vector<TChange> changes;
    const TKXDataBase& parent = FBuffer->Parent();
    for (int i = 0; i < FBuffer->Count(); ++i) {
        const TDBFieldID source = FBuffer->ParentLink().Items(i);
        if (!source)
            continue;
        TChange change{source, {}};
        const TDBFieldID copy = FBuffer->Items(i);
        for (TFields field : FFields)
            if (Touched(copy, field) &&
                FBuffer->FieldAsString(field, copy, false) != parent.FieldAsString(field, source, false))
                change.Fields.push_back(field);
        if (!change.Fields.empty())
            changes.push_back(std::move(change));
    }
    return changes;
}

TDBFieldIDList TFileEditorModel::ChangedItems() const
{
    TDBFieldIDList items;
    for (const TChange& change : Changes())
        items.push_back(CopyOf(change.Source));
    return items;
}

// Returns true once the run has started, with onDone called when it ends. On false, because a
// write is running or nothing differs, onDone is never called.
bool TFileEditorModel::Write(std::function<void(const TFileEditorWriteResult&)> onDone)
{
    if (FWriting)
        return false;
    const std::vector<TChange> changes = Changes();
    if (changes.empty())
        return false;
    TDBFieldIDList sources;
    for (const TChange& change : changes)
        sources.push_back(change.Source);

    FRun = std::make_unique<TFileEditorWriteRun>();
    FRun->SetDataSet(&FDataSet);
    // The unique_ptr owns the run, and FinishWrite still reads its buffer after it has ended, so
    // the thread must not delete itself.
    FRun->FreeOnTerminate = false;
    FRun->SetUpdateList(sources);
    // The run's copies are those of the catalogue: they take only the edited fields, so every
    // other field of a file keeps what the file holds.
    TKXDataBaseBuffer& runBuffer = *FRun->Buffer();
    for (int i = 0; i < runBuffer.Count(); ++i) {
        const TDBFieldID source = runBuffer.ParentLink().Items(i);
        const auto change = std::find_if(changes.begin(), changes.end(),
                                         [&](const TChange& c) { return c.Source == source; });
        if (change == changes.end())
            continue;
        const TDBFieldID copy = CopyOf(source);
        for (TFields field : change->Fields)
            runBuffer.ChangeFieldValue(field, runBuffer.Items(i), FBuffer->FieldAsString(field, copy, false));
    }
    // The callback, the flag and OnTerminate must be in place before Resume, as the run may end at
    // once. The list of changes is captured by value because it outlives this call.
    FOnWriteDone = std::move(onDone);
    FWriting = true;
    FRun->OnTerminate = [this, changes](TDBBaseUpdateThread*) { FinishWrite(changes); };
    FRun->Resume();
    return true;
}

// Takes over the result file by file: with three files and one failure, Written is 2 and
// FailedFiles has one path. The catalogue changes only for files that were written.
void TFileEditorModel::FinishWrite(const std::vector<TChange>& changes)
{
    TKXDataBase& parent = FBuffer->Parent();
    TKXDataBaseBuffer& runBuffer = *FRun->Buffer();
    auto undo = std::make_unique<TKXDBUndoList>(parent);
    TFileEditorWriteResult result;
    parent.BeginUpdate();
    for (int i = 0; i < runBuffer.Count(); ++i) {
        const TDBFieldID source = runBuffer.ParentLink().Items(i);
        if (!source)
            continue;
        // A failed file keeps its touched marks, so its edits are still in Changes and the next
        // Write tries them again.
        if (!FRun->Written(i)) {
            result.FailedFiles << parent.AbsPath(source);
            continue;
        }
        const auto change = std::find_if(changes.begin(), changes.end(),
                                         [&](const TChange& c) { return c.Source == source; });
        if (change == changes.end())
            continue;
        const TDBFieldID copy = CopyOf(source);
        for (TFields field : change->Fields) {
            FTouched.remove({copy, int(field)});
            // The old value must be recorded before the next line overwrites it in the catalogue.
            undo->AddCurValueOf(field, source);
            parent.ChangeFieldValue(field, source, runBuffer.FieldAsString(field, runBuffer.Items(i), false));
        }
        ++result.Written;
    }
    parent.EndUpdate();
    FRun->UpdateParent(); // the written files' state: the catalogue now equals their tags
    // Only the latest write can be undone. One in which every file failed leaves the earlier undo
    // list in place.
    if (undo->Count() > 0)
        FUndo = std::move(undo);
    FWriting = false;
    if (FOnWriteDone) {
        // FWriting is already cleared here, so code called from the callback sees the write as
        // ended.
        auto onDone = std::move(FOnWriteDone);
        onDone(result);
    }
}

void TFileEditorModel::ReportWriteResult(const TFileEditorWriteResult& result)
{
    if (result.FailedFiles.isEmpty())
        return;
    ShowMessage(QStringLiteral("Не удалось записать тег в файлы:\n") + result.FailedFiles.join(QLatin1Char('\n')),
                mtWarning);
}

// Puts the recorded values back as ordinary edits and writes them, so FinishWrite records the
// values they replace. After "A" became "B", Undo writes "A" and the new list holds "B", which a
// second Undo brings back. Write takes all touched differences, so other unwritten edits in the
// buffer go out with it.
bool TFileEditorModel::Undo(std::function<void(const TFileEditorWriteResult&)> onDone)
{
    if (!CanUndo())
        return false;
    FBuffer->BeginUpdate();
    for (int32_t i = 0; i < FUndo->Count(); ++i) {
        const PKXDBUndoData entry = FUndo->GetItem(i);
        if (const TDBFieldID copy = CopyOf(entry->ItemID)) {
            FBuffer->ChangeFieldValue(entry->Field, copy, entry->Value);
            Touch(copy, entry->Field);
        }
    }
    FBuffer->EndUpdate();
    return Write(std::move(onDone));
}

// Reads the group's tags from the files again, dropping its unwritten edits. Refused while a write
// or another reread is running, or when no item has a catalogue counterpart.
bool TFileEditorModel::Reread(int group, std::function<void()> onDone)
{
    const TDBFieldIDList copies = GroupItems(group);
    const TDBFieldIDList sources = SourcesOf(copies);
    if (sources.empty() || FWriting || (FReadRun && FReadRun->isRunning()))
        return false;
    FReadRun = std::make_unique<TDBTagReaderThread>();
    FReadRun->SetDataSet(&FDataSet);
    FReadRun->FreeOnTerminate = false;
    FReadRun->SetUpdateList(sources);
    FReadRun->OnTerminate = [this, copies, onDone = std::move(onDone)](TDBBaseUpdateThread*) {
        // The order matters: the tags read go into the catalogue first, and the copies are then
        // refreshed from it.
        FReadRun->UpdateParent();
        FBuffer->UpdateFromParent(copies);
        for (TDBFieldID copy : copies)
            for (TFields field : FFields)
                FTouched.remove({copy, int(field)});
        if (onDone)
            onDone();
    };
    FReadRun->Resume();
    return true;
}

bool TFileEditorModel::EditAlbumArt(int group)
{
    const TDBFieldIDList sources = SourcesOf(GroupItems(group));
    if (sources.empty())
        return false;
    TKXExportArrayHelper* helper = TKXExportArrayHelper::Create(FBuffer->Parent(), sources, 0);
    if (FDataSet.PluginManager().FileSupport().EditAlbumArt(helper->ExportArray()))
        return true;
    // Finish is called here only when the editor did not take the array; after a success this
    // method leaves the helper alone.
    helper->Finish();
    return false;
}

TFileEditorModel::TExplorerResult TFileEditorModel::ShowInExplorer(int group)
{
    const TDBFieldIDList& items = GroupItems(group);
    if (items.empty())
        return erNoItem;
    const TDBFieldID source = SourceOf(items.front());
    QString path;
    // For an item with a disc number the real path has to be looked up. An empty answer is
    // reported as a missing disc, and the link is not marked as broken.
    if (source && source->BinData.DiscSN != 0) {
        TKXMultiQueryParam query;
        FBuffer->Parent().GetRealFileName(source, query, path, nullptr);
        if (path.isEmpty())
            return erNoDisc;
    } else {
        path = FBuffer->AbsPath(items.front());
    }
    const QString host = TDriveTable::Current().ToHostPath(path);
    if (!host.isEmpty() && QFileInfo::exists(host)) {
        ShowFileInExplorer(path); // the file is there, whether or not a file manager could start
        return erShown;
    }
    // The copy and its catalogue item are both marked, so that the two agree about the missing
    // file.
    FBuffer->SetBrokenLinkSilent(items.front(), true);
    if (source)
        FBuffer->Parent().SetBrokenLinkSilent(source, true);
    return erMissing;
}

// Scans the whole catalogue on each call, so the result is worth keeping. Duplicates are found
// case-sensitively but sorting ignores case: "Rock" and "rock" both stay in the list.
QStringList TFileEditorModel::FieldValues(TFields field) const
{
    const TKXDataBase& catalogue = FBuffer->Parent();
    QSet<QString> seen;
    QStringList values;
    for (int i = 0; i < catalogue.Count(); ++i) {
        const QString value = catalogue.FieldAsString(field, catalogue.Items(i), true);
        if (!value.isEmpty() && !seen.contains(value)) {
            seen.insert(value);
            values << value;
        }
    }
    values.sort(Qt::CaseInsensitive);
    return values;
}
