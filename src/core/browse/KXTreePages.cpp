/*
 * Holds the ordered tree pages of a document, the list of those shown as tabs, and the level
 * templates, and stores and restores all three. Pages are referred to by position in the visible
 * list and the stream, so Delete and the loader renumber indexes, while tags identify pages across
 * such moves. The first three positions belong to the built-in pages: the save loop and the
 * template clean-up start after them, and loading recreates them before adding the stored ones.
 * Most edits report through DoChange, but Clear and SetItem are silent. Reading and writing go
 * field by field, so each Read function must mirror its Write function.
 */
#include "browse/KXTreePages.h"

#include "browse/KXDefaultLists.h"
#include "items/KXStreamFields.h"
#include "platform/DriveTable.h"
#include "util/KXError.h"
#include "util/LogFile.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <limits>

namespace {

const QByteArray Signature = QByteArrayLiteral("Korvex tree pages bin data");

constexpr int BuiltInPageCount = 3;
// The size WriteLevel produces: 4 + 4 + four single bytes + 4 + 4 + 4. A field added there changes
// this number and needs a new stream version.
constexpr int LevelBytes = 24;
// Gives 28 bytes: three string lengths, then the column count, icon, view flags and level count.
constexpr int SmallestPageBytes = 3 * 4 + 4 + 4 + 4 + 4; // empty strings, no columns, no levels

QString DamagedMessage()
{
    return QStringLiteral("Ошибка чтения страниц дерева: данные повреждены");
}

[[noreturn]] void OutOfBounds(int index)
{
    throw EKXError(QStringLiteral("Index %1 out of Bounds").arg(index));
}

TKXTreeLevelPropertys BuiltInLevel(int32_t field, uint32_t viewFlags = 0)
{
    // A group count of -1 sends no group to the other group, since no group holds so few items.
    return MakeTreeLevel(field, -1, true, true, fkxNull, 1, -1, viewFlags);
}

// A stored number moved up by a renumbering; one at the top of the range names nothing
// either way and stays as it is rather than overflow.
int32_t MovedUp(int32_t value, int32_t by)
{
    return value <= std::numeric_limits<int32_t>::max() - by ? value + by : value;
}

// Field codes of the older streams: 9 codes came in above 30 with version 8, 7 above 40 with 9.
int32_t RenumberedField(int32_t field, int32_t streamVer)
{
    // The two steps build on each other and must stay in this order. Code 35 from version 7
    // becomes 44, which is then above 40 and becomes 51; the same 35 from version 8 stays.
    // Template IDs are negative and so pass through unchanged.
    if (streamVer < 8 && field > 30)
        field = MovedUp(field, 9);
    if (streamVer < 9 && field > 40)
        field = MovedUp(field, 7);
    return field;
}

TKXTreeLevelPropertys ReadLevel(TKXStreamReader& in, int32_t streamVer)
{
    TKXTreeLevelPropertys level;
    level.Field = RenumberedField(in.Int32(), streamVer);
    level.OtherGroupCount = in.Int32();
    level.ShowSingleItem = in.Byte() != 0;
    level.CaseSens = in.Byte() != 0;
    level.SortedField = TFields(uint8_t(RenumberedField(in.Byte(), streamVer)));
    // Consumes the byte WriteLevel puts after SortedField; without this read every later field
    // would be taken one byte too early.
    in.Byte(); // pad
    level.SortDirection = in.Int32();
    level.ImageIndex = in.Int32();
    level.ViewFlags = in.UInt32();
    return level;
}

// Reads one record in stream order, where FilterName comes before Description, unlike in the
// struct. The tag is not stored, so the page leaves here with tag 0 and gets its real one from
// Add.
TKXTreePagePropertys ReadPage(TKXStreamReader& in, int32_t streamVer)
{
    TKXTreePagePropertys page;
    page.Name = in.String();
    page.FilterName = in.String();
    page.Description = in.String();
    const int32_t columns = in.Int32();
    // In the old layout three columns take 72 bytes, of which only bytes 0 to 2 are used. The
    // whole block is still read, so that the stream stands at ImageIndex afterwards.
    const int columnBytes = streamVer <= 7 ? LevelBytes : 1;
    in.Expect(columns, columnBytes);
    // Widened before multiplying, so a large count cannot overflow 32 bits.
    const QByteArray block = in.Bytes(qint64(columns) * columnBytes);
    for (int32_t i = 0; i < columns; ++i)
        page.Columns.push_back(TKXDBStatisticProp(uint8_t(block[i])));
    page.ImageIndex = in.Int32();
    page.PageViewFlag = in.UInt32();
    const int32_t levels = in.Int32();
    in.Expect(levels, LevelBytes);
    for (int32_t i = 0; i < levels; ++i)
        page.Levels.push_back(ReadLevel(in, streamVer));
    return page;
}

// Writes the current layout only; the older ones are understood by ReadLevel but never produced.
void WriteLevel(TKXStreamWriter& out, const TKXTreeLevelPropertys& level)
{
    out.Int32(level.Field);
    out.Int32(level.OtherGroupCount);
    out.Byte(level.ShowSingleItem ? 1 : 0);
    out.Byte(level.CaseSens ? 1 : 0);
    out.Byte(level.SortedField);
    out.Byte(0);
    out.Int32(level.SortDirection);
    out.Int32(level.ImageIndex);
    out.UInt32(level.ViewFlags);
}

void WritePage(TKXStreamWriter& out, const TKXTreePagePropertys& page)
{
    out.String(page.Name);
    out.String(page.FilterName);
    out.String(page.Description);
    out.Int32(int32_t(page.Columns.size()));
    for (TKXDBStatisticProp column : page.Columns)
        out.Byte(column);
    out.Int32(page.ImageIndex);
    out.UInt32(page.PageViewFlag);
    out.Int32(int32_t(page.Levels.size()));
    for (const TKXTreeLevelPropertys& level : page.Levels)
        WriteLevel(out, level);
}

} // namespace

TKXTreeLevelPropertys MakeTreeLevel(int32_t field, int32_t otherGroupCount, bool showSingleItem, bool caseSens,
    TFields sortedField, int32_t sortDirection, int32_t imageIndex, uint32_t viewFlags)
{
    return TKXTreeLevelPropertys{field, otherGroupCount, showSingleItem, caseSens, sortedField, sortDirection,
        imageIndex, viewFlags};
}

void AddTreeLevel(TKXTreeLevels& levels, const TKXTreeLevelPropertys& level)
{
    levels.push_back(level);
}

void DeleteTreeLevel(TKXTreeLevels& levels, int index)
{
    if (index < 0 || index >= int(levels.size()))
        OutOfBounds(index);
    levels.erase(levels.begin() + index);
}

TKXTreePagesList::TKXTreePagesList()
{
    // The callback captures this, which stays valid because the list can be neither copied nor
    // moved and owns the template list that calls it.
    FKXFormatStrList.OnDeleteItem = [this](TKXFormatStrList*, int deletedID, int) { TemplateDeleted(deletedID); };
    MakeBuiltInPages();
}

TKXTreePagesList::~TKXTreePagesList()
{
    // Listeners are told while the pages still exist. In a destructor the call reaches this
    // class's DoChange, not an override in a derived class, which is already gone.
    DoChange(26, nullptr);
}

void TKXTreePagesList::DoChange(uint32_t reason, void* data)
{
    if (OnChange)
        OnChange(this, reason, data);
}

// Appends the three built-in pages and expects FItems to be empty: their tags come from the
// current size, giving 0, 1 and 2, and their positions must be 0 to 2 for the code that skips
// BuiltInPageCount pages.
void TKXTreePagesList::MakeBuiltInPages()
{
    auto page = [this](const QString& name, int32_t imageIndex, const QString& description, TKXTreeLevels levels) {
        auto record = std::make_unique<TKXTreePagePropertys>();
        record->Name = name;
        record->Description = description;
        record->Tag = int32_t(FItems.size());
        record->ImageIndex = imageIndex;
        record->Levels = std::move(levels);
        FItems.push_back(std::move(record));
    };
    page(QStringLiteral("Дерево каталогов"), 14, QStringLiteral("Отображает реальное расположение файлов."),
        {BuiltInLevel(fkxDriveType), BuiltInLevel(fkxDriveName), BuiltInLevel(fkxFolder), BuiltInLevel(fkxFolder),
            BuiltInLevel(fkxFolder, 1)});
    page(QStringLiteral("Списки воспроизведения"), 35,
        QStringLiteral("Импортированные списки и списки воспроизведения созданные в Korvex."),
        {BuiltInLevel(fkxFolder), BuiltInLevel(fkxFileName)});
    page(QStringLiteral("Фильтры"), 104,
        QStringLiteral("Дерево фильтрации, позволяет просматиривать выборки из базы данных по пользовательским "
                       "фильтрам"),
        {BuiltInLevel(90), BuiltInLevel(90)});
}

// The pointer stays good while other pages are added or removed, because each record is allocated
// on its own and the vector moves only the owning pointers. It ends with Delete of that page,
// Clear, Assign or a load.
PKXTreePagePropertys TKXTreePagesList::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        OutOfBounds(index);
    return FItems[size_t(index)].get();
}

// Overwrites the record in place, so pointers to it remain valid. A value with a foreign tag would
// break the uniqueness NewTag relies on.
void TKXTreePagesList::SetItem(int index, const TKXTreePagePropertys& value)
{
    *GetItem(index) = value;
}

int32_t TKXTreePagesList::NewTag() const
{
    // The larger of 4 and Count + 1, as ever; above every tag held, so that a page added
    // after a deletion never takes the tag of a page still there.
    int32_t tag = std::max(4, Count() + 1);
    // With tags 0, 1, 2, 4, 5 and page 4 deleted, the count alone would give 5, which is taken;
    // the loop raises it to 6.
    for (const auto& page : FItems)
        tag = std::max(tag, page->Tag + 1);
    return tag;
}

int TKXTreePagesList::Add(const TKXTreePagePropertys& page)
{
    auto record = std::make_unique<TKXTreePagePropertys>(page);
    record->Tag = NewTag();
    FItems.push_back(std::move(record));
    DoChange(22, FItems.back().get());
    return Count() - 1;
}

// The new visible list is worked out first but put in place only after the notification, so
// listeners still see the page and the old indexes. Deleting page 4 turns visible pages 0, 4, 6
// into 0, 5.
void TKXTreePagesList::Delete(int index)
{
    PKXTreePagePropertys page = GetItem(index);
    TBaseList visible;
    for (int32_t shown : FVisibleList)
        if (shown != index)
            visible.push_back(shown > index ? shown - 1 : shown);
    DoChange(20, page);
    FVisibleList = std::move(visible);
    FItems.erase(FItems.begin() + index);
}

// Leaves the templates alone. The list is without its built-in pages afterwards, so LoadFromStream
// calls MakeBuiltInPages next, and Assign copies those of its source.
void TKXTreePagesList::Clear()
{
    FVisibleList.clear();
    FItems.clear();
}

void TKXTreePagesList::Assign(const TKXTreePagesList& source)
{
    // Assigning a list to itself must skip the copy, since Clear would destroy the pages about to
    // be read; the notification still goes out.
    if (&source != this) {
        Clear();
        for (const auto& page : source.FItems)
            FItems.push_back(std::make_unique<TKXTreePagePropertys>(*page));
        FKXFormatStrList.SetFormatStrs(source.FKXFormatStrList.FormatStrs());
        FVisibleList = source.FVisibleList;
    }
    DoChange(25, nullptr);
}

void TKXTreePagesList::AddToVisible(int index)
{
    if (BaseListContains(FVisibleList, index))
        return;
    // Raises for an index outside the list before anything is changed, so no new dead index gets
    // in this way.
    PKXTreePagePropertys page = GetItem(index);
    BaseListAdd(FVisibleList, index);
    DoChange(23, page);
}

void TKXTreePagesList::RemoveFromVisible(int index)
{
    if (!BaseListContains(FVisibleList, index))
        return;
    BaseListRemove(FVisibleList, index);
    // An index that names no page can be removed as well; listeners then get null instead of a
    // page.
    DoChange(24, index >= 0 && index < Count() ? FItems[size_t(index)].get() : nullptr);
}

bool TKXTreePagesList::IsVisiblePage(const TKXTreePagePropertys* page) const
{
    // Compares addresses, not contents: an equal copy of a page is not found, and null gives
    // false.
    const auto at = std::find_if(FItems.begin(), FItems.end(), [page](const auto& item) { return item.get() == page; });
    return at != FItems.end() && BaseListContains(FVisibleList, int32_t(at - FItems.begin()));
}

PKXTreePagePropertys TKXTreePagesList::GetVisiblePage(int index) const
{
    if (index < 0 || index >= VisibleCount())
        return nullptr;
    const int32_t page = FVisibleList[size_t(index)];
    // With five pages and visible indexes 0, 3, 9, tab 1 gives page 3 and tab 2 gives null.
    return page >= 0 && page < Count() ? FItems[size_t(page)].get() : nullptr;
}

int TKXTreePagesList::IndexOfTag(int32_t tag) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)]->Tag == tag)
            return i;
    return -1;
}

// Called when a template is deleted. Template IDs count down from -1, so removing -2 drops the
// levels that use it and turns -3 into -2, while -1 stays. Built-in pages use no templates and are
// skipped.
void TKXTreePagesList::TemplateDeleted(int deletedID)
{
    for (size_t i = BuiltInPageCount; i < FItems.size(); ++i) {
        TKXTreeLevels& levels = FItems[i]->Levels;
        const auto removed = std::erase_if(levels, [deletedID](const auto& level) { return level.Field == deletedID; });
        for (TKXTreeLevelPropertys& level : levels)
            if (level.Field < deletedID)
                ++level.Field; // a later template moved down a place
        // One notification per removed level, sent once the page's remaining levels carry their
        // new IDs.
        for (size_t n = 0; n < removed; ++n)
            DoChange(21, FItems[i].get());
    }
}

bool TKXTreePagesList::SaveToStream(QIODevice& stream) const
{
    try {
        TKXStreamWriter out(stream, QStringLiteral("Ошибка записи страниц дерева"));
        out.Bytes(Signature);
        // After Clear the list may hold fewer than three pages, and a negative count must not be
        // written; the loop below then writes none.
        out.Int32(std::max(0, Count() - BuiltInPageCount));
        for (size_t i = BuiltInPageCount; i < FItems.size(); ++i)
            WritePage(out, *FItems[i]);
        out.Int32(int32_t(FVisibleList.size()));
        for (int32_t index : FVisibleList)
            out.Int32(index);
        out.String(FKXFormatStrList.FormatStrs());
        return true;
    } catch (...) {
        return false;
    }
}

bool TKXTreePagesList::SaveToFile(const QString& fileName) const
{
    // The stream is built in memory first, so a failure while writing records never touches the
    // file. QSaveFile then replaces the old file only at commit, and a short write leaves the old
    // one in place.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!SaveToStream(buffer))
        return false;
    QSaveFile file(TDriveTable::Current().ToHostPath(fileName));
    return file.open(QIODevice::WriteOnly) && file.write(buffer.data()) == buffer.size() && file.commit();
}

// Starts from the built-in pages, then adds what the stream holds; what was read before a failure
// is kept even though the answer is false. The templates are replaced only at the very end, so an
// earlier failure leaves the previous ones.
bool TKXTreePagesList::LoadFromStream(QIODevice& stream, int32_t streamVer)
{
    Clear();
    MakeBuiltInPages();
    bool loaded = false;
    try {
        TKXStreamReader in(stream, DamagedMessage());
        if (in.Bytes(Signature.size()) == Signature) {
            const int32_t pages = in.Int32();
            in.Expect(pages, SmallestPageBytes);
            for (int32_t i = 0; i < pages; ++i) {
                try {
                    // Add gives each page a fresh tag, 4 for the first stored one, and reports it
                    // with reason 22 during the load.
                    Add(ReadPage(in, streamVer));
                } catch (...) {
                    if (stream.atEnd())
                        break; // a damaged page takes the rest with it: no page follows
                }
            }
            const int32_t visible = in.Int32();
            in.Expect(visible, 4);
            TBaseList list;
            for (int32_t i = 0; i < visible; ++i) {
                const int32_t index = in.Int32();
                // Index 2 in a version 10 stream meant the first user page, which is now page 3;
                // indexes 0 and 1 keep their meaning.
                list.push_back(streamVer <= 10 && index > 1 ? MovedUp(index, 1) : index);
            }
            // Set only when all indexes have been read, so a list cut short is not taken over in
            // part.
            FVisibleList = std::move(list);
            FKXFormatStrList.SetFormatStrs(in.String());
            loaded = true;
        }
    } catch (...) {
        LogTrace(QStringLiteral("TKXTreePagesList.LoadFromStream: страница дерева не прочитана и пропущена"));
    }
    DoChange(25, this);
    return loaded;
}

bool TKXTreePagesList::LoadFromFile(const QString& fileName)
{
    // The reset comes before the file is opened, so a missing file leaves just the built-in pages
    // and no visible ones.
    Clear();
    MakeBuiltInPages();
    QFile file(TDriveTable::Current().ToHostPath(fileName));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    return LoadFromStream(file, KXTreePagesStreamVersion);
}

// If the resource does not open, list is left untouched; once it opens, the former pages are
// replaced whatever the outcome.
bool LoadDefaultTreePages(TKXTreePagesList& list)
{
    QFile resource(DefaultListResource("TREELIST"));
    if (!resource.open(QIODevice::ReadOnly))
        return false;
    return list.LoadFromStream(resource, KXTreePagesStreamVersion);
}

int FieldImageIndex(int field)
{
    if (field < 0)
        return 36; // a level template
    // Codes from fkxNull up are matched as plain numbers, and only smaller ones reach the cast to
    // TFields below. A code without a case gives -1 in either switch.
    if (field >= fkxNull) {
        switch (field) {
        case 79: return 36;
        case 81: return 37;
        case 82: return 43;
        case 84: return 35;
        case 85: return 38;
        case 89: return 110;
        case 90: return 144;
        default: return -1;
        }
    }
    switch (TFields(field)) {
    case fkxState: return 29;
    case fkxMark: return 28;
    case fkxRate: return 20;
    case fkxPlayCount: return 21;
    case fkxPlayListEntryCnt: return 23;
    case fkxRotation: return 19;
    case fkxDiscSN: return 26;
    case fkxBitRate: return 11;
    case fkxSampleRate: return 12;
    case fkxAccesCount: return 48;
    case fkxSkipCount: return 49;
    case fkxArtist: return 1;
    case fkxAlbumArtist: return 45;
    case fkxAlbum: return 2;
    case fkxCopyright: return 81;
    case fkxCUESheet: return 120;
    case fkxTrack: return 6;
    case fkxFilePath: return 16;
    case fkxTitle: return 0;
    case fkxURL: return 46;
    case fkxLirics: return 30;
    case fkxTrackList: return 44;
    case fkxGenre: return 3;
    case fkxLang: return 7;
    case fkxDate: return 4;
    case fkxComment: return 5;
    case fkxTempo: return 8;
    case fkxMod: return 50;
    case fkxGenreTree: return 70;
    case fkxGenreComment: return 111;
    case fkxFullAlbumName: return 112;
    case fkxAlbumComment: return 108;
    case fkxAlbumLabel: return 100;
    case fkxAlbumType: return 84;
    case fkxArtistComment: return 107;
    case fkxArtistLang: return 109;
    case fkxArtistImgFolder: return 106;
    case fkxArtistSub: return 113;
    case fkxArtistSubOld: return 114;
    case fkxArtistStartDate: return 115;
    case fkxArtistSame: return 116;
    case fkxArtistAlbums: return 117;
    case fkxFileChanelMode: return 118;
    case fkxEncoder: return 119;
    case fkxAdditional1: return 31;
    case fkxAdditional2: return 32;
    case fkxLastChangeListTime: return 24;
    case fkxLastPlayedTime: return 22;
    case fkxAddedTime: return 25;
    case fkxFileDate: return 18;
    case fkxHotPoint: return 47;
    case fkxFileSize: return 9;
    case fkxTime: return 10;
    case fkxFileType: return 17;
    case fkxDriveName: return 15;
    case fkxDriveType: return 27;
    case fkxFolder: return 14;
    case fkxFileName: return 13;
    case fkxBPM: return 83;
    case fkxUserFlag: return 125;
    case fkxHiden: return 149;
    case fkxNL: return 148;
    case fkxBrokenLink: return 63;
    case fkxPublisher: return 126;
    case fkxComposer: return 94;
    default: return -1;
    }
}
