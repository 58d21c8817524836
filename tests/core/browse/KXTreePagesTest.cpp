/*
 * Checks a list of tree pages: three built-in pages at indexes 0 to 2, user pages after them, a
 * list of visible page indexes and a list of format templates. Levels refer to database fields by
 * positive numbers and to templates by negative ones, so deleting a page or a template must also
 * correct the indexes that point past it. The stream tests build bytes with TBytes or Saved and
 * read them with Load, for current, older and damaged data. Changes are watched through OnChange,
 * whose reason codes and data pointers are compared as TChange values.
 */
#include "browse/KXTreePages.h"

#include "browse/KXFilterList.h"
#include "util/KXError.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// Builds stored bytes by hand, field by field.
struct TBytes
{
    QByteArray Data;
    TBytes& I32(int32_t value)
    {
        char raw[4];
        qToLittleEndian(value, raw);
        Data.append(raw, 4);
        return *this;
    }
    TBytes& U8(uint8_t value)
    {
        Data.append(char(value));
        return *this;
    }
    TBytes& Str(const QString& text)
    {
        // The length is in bytes and includes the two byte mark, so an empty string is stored as
        // length 2 and the mark alone.
        I32(int32_t(2 + 2 * text.size()));
        Data.append("\xff\xfe", 2);
        Data.append(reinterpret_cast<const char*>(text.utf16()), 2 * text.size());
        return *this;
    }
    TBytes& Raw(const QByteArray& bytes)
    {
        Data.append(bytes);
        return *this;
    }
    TBytes& Level(int32_t field, uint8_t sortedField = fkxNull)
    {
        // One level record takes 24 bytes: two int32 (8), four single bytes (4) and three int32
        // (12). The byte 0xAA fills the place after the sorted field; it must have no effect on
        // the level that is read.
        return I32(field).I32(2).U8(1).U8(0).U8(sortedField).U8(0xAA).I32(-1).I32(7).I32(3);
    }
    // A page with one level and the given column bytes.
    TBytes& Page(const char* name, const QByteArray& columns, int32_t columnCount, int32_t field)
    {
        // The strings are name, filter name and description. After the columns come the icon 5,
        // the view flag 9 and a level count of 1.
        Str(S(name)).Str(S("фильтр")).Str(QString()).I32(columnCount).Raw(columns).I32(5).I32(9).I32(1);
        return Level(field);
    }
};

const QByteArray Signature("Korvex tree pages bin data");

QBuffer* Reader(const QByteArray& bytes, QBuffer& buffer)
{
    // The data has to be set before opening, as QBuffer ignores setData while it is open. The
    // buffer belongs to the caller and must outlive the returned pointer.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return &buffer;
}

bool Load(TKXTreePagesList& list, const QByteArray& bytes, int32_t version)
{
    // The stream itself holds no version after the signature, so the caller says which one to read
    // it as.
    QBuffer buffer;
    return list.LoadFromStream(*Reader(bytes, buffer), version);
}

QByteArray Saved(const TKXTreePagesList& list)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(list.SaveToStream(buffer));
    return buffer.data();
}

TKXTreePagePropertys UserPage(const char* name, TKXTreeLevels levels = {})
{
    TKXTreePagePropertys page;
    page.Name = S(name);
    page.Levels = std::move(levels);
    return page;
}

TKXTreeLevelPropertys LevelOf(int32_t field)
{
    // The fixed arguments are neutral, so pages built from LevelOf differ in their fields alone.
    return MakeTreeLevel(field, 0, true, true, fkxNull, 1, -1, 0);
}

std::vector<TKXTreePagePropertys> Pages(const TKXTreePagesList& list)
{
    // The records are copied, so two lists are compared by content and not by address.
    std::vector<TKXTreePagePropertys> pages;
    for (int i = 0; i < list.Count(); ++i)
        pages.push_back(*list.GetItem(i));
    return pages;
}

std::vector<int32_t> Fields(const TKXTreePagePropertys& page)
{
    std::vector<int32_t> fields;
    for (const auto& level : page.Levels)
        fields.push_back(level.Field);
    return fields;
}

struct TChange
{
    // Data is compared as an address and not followed, so it may belong to a page that is already
    // gone.
    uint32_t Reason;
    void* Data;
    bool operator==(const TChange&) const = default;
};

} // namespace

TEST(TreePages, ANewListHoldsTheThreeBuiltInPages)
{
    TKXTreePagesList list;
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(0)->Name, S("Дерево каталогов"));
    EXPECT_EQ(list.GetItem(1)->Name, S("Списки воспроизведения"));
    EXPECT_EQ(list.GetItem(2)->Name, S("Фильтры"));
    EXPECT_EQ(list.GetItem(2)->ImageIndex, 104);
    // Built-in pages have their index as Tag; tags of user pages start at 4, as
    // TagsStayUniqueAfterDeletionsAndReloads shows.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.GetItem(i)->Tag, i);
    EXPECT_EQ(Fields(*list.GetItem(0)), (std::vector<int32_t>{fkxDriveType, fkxDriveName, fkxFolder, fkxFolder, fkxFolder}));
    EXPECT_EQ(Fields(*list.GetItem(2)), (std::vector<int32_t>{90, 90}));
    EXPECT_EQ(list.GetItem(0)->Levels.back(), MakeTreeLevel(fkxFolder, -1, true, true, fkxNull, 1, -1, 1));
    EXPECT_EQ(list.GetItem(1)->Levels.front(), MakeTreeLevel(fkxFolder, -1, true, true, fkxNull, 1, -1, 0));
    EXPECT_EQ(list.VisibleCount(), 0);
    // An index past the end throws, unlike TFilterList::GetFilter, which returns a null pointer.
    EXPECT_THROW(list.GetItem(3), EKXError);
}

TEST(TreePages, OnlyBuiltInPagesStoreAsAnEmptyStream)
{
    TKXTreePagesList list;
    list.SetVisibleList({2, 0});
    // Built-in pages are not written, so the page count is 0. Then come the visible count 2 with
    // the indexes 2 and 0, and the templates as one empty string.
    EXPECT_EQ(Saved(list), TBytes().Raw(Signature).I32(0).I32(2).I32(2).I32(0).Str(QString()).Data);

    TKXTreePagesList read;
    // This page has to vanish: loading replaces the user pages, whereas loading a TFilterList
    // appends.
    read.Add(UserPage("dropped"));
    EXPECT_TRUE(Load(read, Saved(list), KXTreePagesStreamVersion));
    EXPECT_EQ(Pages(read), Pages(TKXTreePagesList()));
    EXPECT_EQ(read.VisibleList(), (TBaseList{2, 0}));
}

TEST(TreePages, UserPagesRoundTripWithEveryField)
{
    TKXTreePagesList list;
    // The level values are chosen to be unusual: both flags off, a sorted field, a negative
    // direction, a template number as field and all 32 bits set in the last value.
    TKXTreePagePropertys page = UserPage("Оценка", {MakeTreeLevel(fkxRate, 3, false, false, fkxRate, -1, 25, 2),
                                                     MakeTreeLevel(-2, -1, true, true, fkxNull, 1, -1, 0xFFFFFFFF)});
    page.FilterName = S("Положительный рейтинг");
    page.Description = S("описание");
    page.ImageIndex = 20;
    page.Columns = {siCount, siSize};
    page.PageViewFlag = 6;
    list.Add(page);
    list.Add(UserPage("второй"));
    list.SetVisibleList({4, 3, 0});
    list.FormatStrList().Add(S("%1"));
    list.FormatStrList().Add(S("$(yyyy)k"));

    const QByteArray bytes = Saved(list);
    // The first level record sits after the page's strings, columns, icon, flag and count.
    const qsizetype level = Signature.size() + 4 + (4 + 2 + 12) + (4 + 2 + 42) + (4 + 2 + 16) + 4 + 2 + 4 + 4 + 4;
    // Read in groups: field 4 and the value 3, then two false flags, sorted field 4 and a zero
    // filler byte, then -1, 25 (hex 19) and 2, in little-endian order.
    EXPECT_EQ(bytes.mid(level, 24).toHex(), "0400000003000000" "00000400" "ffffffff" "19000000" "02000000");

    TKXTreePagesList read;
    ASSERT_TRUE(Load(read, bytes, KXTreePagesStreamVersion));
    EXPECT_EQ(Pages(read), Pages(list));
    EXPECT_EQ(read.VisibleList(), list.VisibleList());
    EXPECT_EQ(read.FormatStrList().FormatStrs(), list.FormatStrList().FormatStrs());
}

TEST(TreePages, OlderStreamsAreRenumbered)
{
    struct Case
    {
        int32_t version;
        int32_t stored;
        int32_t read;
    };
    // A version 7 field passes two shifts, so 32 becomes 41 and then 48, while 45 from version 8
    // takes just the second and becomes 52. Negative numbers name templates and are not moved.
    const Case cases[] = {
        {7, 35, 51}, {7, 32, 48}, {7, 30, 30}, {7, -2, -2}, {8, 45, 52}, {8, 40, 40}, {9, 45, 45}, {12, 90, 90},
        {7, 0x7FFFFFFF, 0x7FFFFFFF}, // names no field before or after: kept, not overflowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << ", field " << c.stored);
        // Up to version 7 the block has 24 bytes for each column, though the codes still stand in
        // its first bytes. Two columns therefore take 48 bytes there and 2 later; a wrong block
        // size would shift everything read after it.
        const int columnBytes = c.version <= 7 ? 24 : 1;
        QByteArray columns(2 * columnBytes, '\0');
        columns[0] = char(siBitRate); // the columns are the first C bytes of the block
        columns[1] = char(siDuration);
        TBytes bytes;
        bytes.Raw(Signature).I32(1).Str(S("p")).Str(QString()).Str(QString()).I32(2).Raw(columns);
        // The sorted field is one byte, so a negative field stores 0 and 0x7FFFFFFF is cut to 255.
        bytes.I32(5).I32(9).I32(1).Level(c.stored, uint8_t(std::max(c.stored, 0)));
        bytes.I32(0).Str(QString());
        TKXTreePagesList list;
        ASSERT_TRUE(Load(list, bytes.Data, c.version));
        ASSERT_EQ(list.Count(), 4);
        const TKXTreePagePropertys& page = *list.GetItem(3);
        EXPECT_EQ(page.Columns, (TKXTreePageColums{siBitRate, siDuration}));
        ASSERT_EQ(page.Levels.size(), 1u);
        EXPECT_EQ(page.Levels[0].Field, c.read);
        // The sorted field must be renumbered like the field itself. This can be compared only
        // where the stored number fits one byte.
        if (c.stored >= 0 && c.stored < 256) {
            EXPECT_EQ(page.Levels[0].SortedField, c.read);
        }
        // The sorted field is taken from the page itself, as it was checked above. The other
        // values must match what TBytes::Level wrote, with the filler byte ignored.
        EXPECT_EQ(page.Levels[0], MakeTreeLevel(c.read, 2, true, false, page.Levels[0].SortedField, -1, 7, 3));
    }
}

TEST(TreePages, VisibleIndexesOfVersionTenMakeRoomForTheFiltersPage)
{
    // Streams up to version 10 count the pages without the built-in one at index 2, so indexes
    // from 2 up move by one: 2 becomes 3 and 5 becomes 6. Read as version 11 the same bytes stay
    // as they are, and the second load replaces the first list.
    const QByteArray bytes = TBytes().Raw(Signature).I32(0).I32(4).I32(0).I32(1).I32(2).I32(5).Str(QString()).Data;
    TKXTreePagesList list;
    ASSERT_TRUE(Load(list, bytes, 10));
    EXPECT_EQ(list.VisibleList(), (TBaseList{0, 1, 3, 6}));
    ASSERT_TRUE(Load(list, bytes, 11));
    EXPECT_EQ(list.VisibleList(), (TBaseList{0, 1, 2, 5}));
    EXPECT_EQ(list.GetVisiblePage(2), list.GetItem(2));
    EXPECT_EQ(list.GetVisiblePage(3), nullptr); // index 5 names no page: kept, but no page
    EXPECT_EQ(list.GetVisiblePage(4), nullptr);
    // The largest int32 cannot be raised by one without overflowing, so it is kept.
    const QByteArray top = TBytes().Raw(Signature).I32(0).I32(1).I32(0x7FFFFFFF).Str(QString()).Data;
    ASSERT_TRUE(Load(list, top, 10));
    EXPECT_EQ(list.VisibleList(), (TBaseList{0x7FFFFFFF}));
}

TEST(TreePages, DamagedStreamsKeepWhatReadBeforeTheDamage)
{
    TBytes two;
    two.Raw(Signature).I32(2).Page("первая", {}, 0, fkxArtist).Page("вторая", {}, 0, fkxAlbum);
    // The tail goes onto a copy, so that two itself still ends right after the second page.
    const QByteArray whole = TBytes(two).I32(0).Str(QString()).Data;

    struct Case
    {
        const char* what;
        QByteArray bytes;
        int pages;
    };
    // The count includes the 3 built-in pages. Cutting 10 bytes breaks the last level of the
    // second page, and that page is dropped whole: 3 + 1 = 4. A page whose level count cannot be
    // met is dropped in the same way. The huge counts must end in false and not in an attempt to
    // reserve that much memory.
    const Case cases[] = {
        {"cut inside the second page", two.Data.left(two.Data.size() - 10), 4},
        {"cut before the templates", two.Data, 5},
        {"wrong signature", QByteArray("Korvex tree pages bin dat_") + whole.mid(26), 3},
        {"page count beyond the data", TBytes().Raw(Signature).I32(1 << 30).Data, 3},
        {"negative page count", TBytes().Raw(Signature).I32(-1).I32(0).Str(QString()).Data, 3},
        {"level count beyond the data",
            TBytes().Raw(Signature).I32(1).Str(S("p")).Str(QString()).Str(QString()).I32(0).I32(0).I32(0).I32(1 << 28).Data, 3},
        {"visible count beyond the data", TBytes().Raw(Signature).I32(0).I32(1 << 28).Data, 3},
        {"empty", QByteArray(), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the list so that it is destroyed after it: the list reports once more
        // from its destructor.
        std::vector<TChange> changes;
        TKXTreePagesList list;
        list.OnChange = [&](TKXTreePagesList*, uint32_t reason, void* data) { changes.push_back({reason, data}); };
        EXPECT_FALSE(Load(list, c.bytes, KXTreePagesStreamVersion));
        EXPECT_EQ(list.Count(), c.pages);
        ASSERT_FALSE(changes.empty());
        // Even a failed load ends with reason 25 and the list as data, since its contents may have
        // changed.
        EXPECT_EQ(changes.back(), (TChange{25, &list}));
    }
    TKXTreePagesList list;
    EXPECT_TRUE(Load(list, whole, KXTreePagesStreamVersion));
    EXPECT_EQ(list.Count(), 5);
}

TEST(TreePages, TagsStayUniqueAfterDeletionsAndReloads)
{
    TKXTreePagesList list;
    EXPECT_EQ(list.GetItem(list.Add(UserPage("a")))->Tag, 4);
    EXPECT_EQ(list.GetItem(list.Add(UserPage("b")))->Tag, 5);
    // Page "a" goes with tag 4, so "b" moves to index 3 but keeps tag 5. A tag made from the
    // number of pages would now repeat 5.
    list.Delete(3);
    const int c = list.Add(UserPage("c"));
    EXPECT_EQ(list.GetItem(c)->Tag, 6); // not 5 again, which "b" still has
    EXPECT_EQ(list.IndexOfTag(5), 3);
    EXPECT_EQ(list.IndexOfTag(4), -1);

    TKXTreePagesList read;
    ASSERT_TRUE(Load(read, Saved(list), KXTreePagesStreamVersion));
    // Tags are not stored. Loading numbers the pages again from 4, so a tag must not be kept
    // across a save and a load.
    EXPECT_EQ(read.GetItem(3)->Tag, 4);
    EXPECT_EQ(read.GetItem(4)->Tag, 5);
}

TEST(TreePages, DeletingAPageClosesUpTheVisibleList)
{
    TKXTreePagesList list;
    for (const char* name : {"a", "b", "c"})
        list.Add(UserPage(name));
    // Index 4 is in the middle of the visible list: its entry goes, 5 drops to 4, and 3 and 0
    // stay, which gives 3, 4, 0 in the old order.
    list.SetVisibleList({3, 5, 4, 0});
    // The pointer is taken before the deletion and is valid inside the handler, which runs while
    // the page still exists. Afterwards it is only compared.
    PKXTreePagePropertys doomed = list.GetItem(4);
    std::vector<TChange> changes;
    list.OnChange = [&](TKXTreePagesList* sender, uint32_t reason, void* data) {
        EXPECT_EQ(sender, &list);
        EXPECT_EQ(list.Count(), 6); // told before the page goes
        changes.push_back({reason, data});
    };
    list.Delete(4);
    EXPECT_EQ(changes, (std::vector<TChange>{{20, doomed}}));
    EXPECT_EQ(list.VisibleList(), (TBaseList{3, 4, 0}));
    EXPECT_EQ(list.GetItem(4)->Name, S("c"));
    try {
        // The handler is removed first because its page count check fits the deletion above alone,
        // and because the list would otherwise report to changes after that vector is gone.
        list.OnChange = nullptr;
        list.Delete(9);
        FAIL() << "no exception";
    } catch (const EKXError& e) {
        EXPECT_EQ(e.Message(), S("Index 9 out of Bounds"));
    }
}

TEST(TreePages, DeletingATemplateDropsItsLevelsAndKeepsTheOthersPointingRight)
{
    TKXTreePagesList list;
    for (const char* t : {"%1", "%2", "%3"})
        list.FormatStrList().Add(S(t));
    // The built-in page gets a level on the third template, to show below that its number stays at
    // -3 although the template moves to -2.
    list.GetItem(0)->Levels.push_back(LevelOf(-3)); // built-in pages are not examined
    list.Add(UserPage("a", {LevelOf(-1), LevelOf(-2), LevelOf(-3), LevelOf(fkxArtist), LevelOf(-2)}));
    list.Add(UserPage("b", {LevelOf(-3)}));
    std::vector<TChange> changes;
    list.OnChange = [&](TKXTreePagesList*, uint32_t reason, void* data) { changes.push_back({reason, data}); };
    // It is declared last and so destroyed first, even when an assertion leaves the test early.
    // This clears the handler before changes is destroyed and before the list's destructor
    // reports.
    struct TUnhook
    {
        TKXTreePagesList& List;
        ~TUnhook() { List.OnChange = nullptr; }
    } unhook{list};

    // Template numbers are negative and start at -1, so -2 is "%2". Page "a" loses both levels
    // with -2, and its -3 becomes -2 because "%3" moves up; the field fkxArtist is positive and
    // stays.
    list.FormatStrList().Del(-2);
    EXPECT_EQ(Fields(*list.GetItem(3)), (std::vector<int32_t>{-1, -2, fkxArtist}));
    EXPECT_EQ(Fields(*list.GetItem(4)), (std::vector<int32_t>{-2}));
    EXPECT_EQ(list.GetItem(0)->Levels.back().Field, -3);
    // One report comes for each dropped level, both for page "a". Page "b" was only renumbered and
    // is not reported.
    EXPECT_EQ(changes, (std::vector<TChange>{{21, list.GetItem(3)}, {21, list.GetItem(3)}}));
    EXPECT_EQ(list.FormatStrList().GetFormatString(-2), S("%3"));
}

TEST(TreePages, ChangesAreReported)
{
    // The list is on the heap so that reset can destroy it while changes is still there to record
    // reason 26.
    auto list = std::make_unique<TKXTreePagesList>();
    std::vector<TChange> changes;
    list->OnChange = [&](TKXTreePagesList*, uint32_t reason, void* data) { changes.push_back({reason, data}); };
    list->Add(UserPage("a"));
    list->AddToVisible(3);
    // The second call finds the page already visible and reports nothing; the same holds for
    // removing it twice. Seven operations up to Assign are thus not seven reports but four.
    list->AddToVisible(3);
    list->RemoveFromVisible(3);
    list->RemoveFromVisible(3);
    TKXTreePagesList other;
    list->Assign(other);
    PKXTreePagePropertys added = nullptr;
    // Only the reasons are compared with this table, as the page's address is not known
    // beforehand. Here Assign passes a null pointer with reason 25, where a load passes the list.
    const std::vector<TChange> expected{{22, nullptr}, {23, nullptr}, {24, nullptr}, {25, nullptr}};
    ASSERT_EQ(changes.size(), expected.size());
    for (size_t i = 0; i < changes.size(); ++i)
        EXPECT_EQ(changes[i].Reason, expected[i].Reason);
    // By now Assign has replaced the pages, so this address is compared and not followed.
    added = static_cast<PKXTreePagePropertys>(changes[0].Data);
    EXPECT_EQ(changes[1].Data, added);
    EXPECT_EQ(changes[2].Data, added);
    EXPECT_EQ(changes[3].Data, nullptr);
    changes.clear();
    list.reset();
    EXPECT_EQ(changes, (std::vector<TChange>{{26, nullptr}}));
}

TEST(TreePages, AssignCopiesPagesWithTheirTagsTemplatesAndTabs)
{
    TKXTreePagesList source;
    source.Add(UserPage("a", {LevelOf(-1)}));
    source.Add(UserPage("b"));
    // Deleting "a" leaves "b" at index 3 with tag 5. The copy must show 5 as well, so Assign takes
    // tags over instead of numbering again as a load does.
    source.Delete(3);
    source.AddToVisible(3);
    source.FormatStrList().Add(S("%2 - %1"));
    TKXTreePagesList copy;
    copy.Add(UserPage("gone"));
    copy.Assign(source);
    EXPECT_EQ(Pages(copy), Pages(source));
    EXPECT_EQ(copy.GetItem(3)->Tag, 5);
    EXPECT_EQ(copy.VisibleList(), (TBaseList{3}));
    EXPECT_EQ(copy.FormatStrList().GetShablon(0), S("%2 - %1"));
    // Pages are recognised by address: the source's record has the same content, yet it is not a
    // page of this list.
    EXPECT_TRUE(copy.IsVisiblePage(copy.GetItem(3)));
    EXPECT_FALSE(copy.IsVisiblePage(source.GetItem(3))); // a record of another list

    // Clear removes the built-in pages too, so a cleared list is not the same as a new one.
    copy.Clear();
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_EQ(copy.VisibleCount(), 0);
}

TEST(TreePages, FilesSaveAndLoadWithTheCurrentVersion)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(S("pages.kxt"));
    TKXTreePagesList list;
    list.Add(UserPage("a", {LevelOf(51)}));
    // Both numbers would show a wrong version: read as version 10, the visible index 3 would
    // become 4. Index 5 names no page and is still kept.
    list.SetVisibleList({3, 5});
    ASSERT_TRUE(list.SaveToFile(file));
    TKXTreePagesList read;
    ASSERT_TRUE(read.LoadFromFile(file));
    EXPECT_EQ(Pages(read), Pages(list));
    EXPECT_EQ(read.VisibleList(), (TBaseList{3, 5})); // no renumbering
    EXPECT_FALSE(read.LoadFromFile(dir.filePath(S("missing.kxt"))));
    // The failed load leaves the list with the built-in pages only. Saving to a folder that does
    // not exist returns false here, while TFilterList::SaveToFile throws.
    EXPECT_EQ(read.Count(), 3);
    EXPECT_FALSE(list.SaveToFile(dir.filePath(S("no/such/folder/pages.kxt"))));
}

TEST(TreePages, BuiltInDefaultPages)
{
    TKXTreePagesList list;
    ASSERT_TRUE(LoadDefaultTreePages(list));
    // The 20 default pages follow the 3 built-in ones, so entry i of the table is item 3 + i and
    // has tag 4 + i.
    ASSERT_EQ(list.Count(), 23);
    struct Page
    {
        const char* name;
        const char* filter;
        int32_t image;
        uint32_t viewFlag;
        size_t levels;
    };
    const Page pages[] = {
        {"Оценка", "Положительный рейтинг", 20, 2, 2},
        {"Недавно добавленные альбомы.", "Довлены не позднее чем месяц назад", 63, 0, 2},
        {"Дерево поиска", "", 3, 2, 3},
        {"Исполнители", "", 1, 0, 2},
        {"Альбомы", "", 2, 2, 2},
        {"История создания файлов", "", 18, 0, 4},
        {"Хронология добавления файлов в базу данных", "", 25, 4, 4},
        {"Типы файлов", "", 17, 1, 1},
        {"Число воспроизведений", "Положительное число воспроизведений", 21, 2, 2},
        {"Число обращений к файлу", "Положительное число обращений к файлу", 48, 2, 2},
        {"Число прерываний воспроизведения", "Положительное число прерываний воспроизведения", 49, 6, 2},
        {"Дубликаты", "", 64, 0, 1},
        {"Недавно оцененные композиции", "Положительный рейтинг", 47, 0, 4},
        {"Дата", "", 4, 0, 3},
        {"Состояние записей", "Флаги состояния записи не пустые", 29, 3, 1},
        {"Помеченные файлы", "Помеченные файлы", 125, 6, 2},
        {"Алфавитный указатель исполнителей", "", 45, 2, 3},
        {"Алфавитный указатель альбомов", "", 85, 0, 2},
        {"Сборники", "Файлы из сборников", 84, 2, 2},
        {"Недавно воспроизводимые файлы", "Недавно воспроизводимые файлы", 22, 4, 3},
    };
    for (int i = 0; i < 20; ++i) {
        const TKXTreePagePropertys& page = *list.GetItem(3 + i);
        SCOPED_TRACE(pages[i].name);
        EXPECT_EQ(page.Name, S(pages[i].name));
        EXPECT_EQ(page.FilterName, S(pages[i].filter));
        EXPECT_EQ(page.ImageIndex, pages[i].image);
        EXPECT_EQ(page.PageViewFlag, pages[i].viewFlag);
        EXPECT_EQ(page.Levels.size(), pages[i].levels);
        EXPECT_TRUE(page.Columns.empty());
        EXPECT_EQ(page.Tag, 4 + i);
    }
    EXPECT_EQ(list.VisibleList(), (TBaseList{8, 10, 12, 4, 15, 11, 3, 18, 7, 6, 5, 2, 1, 0}));
    ASSERT_EQ(list.FormatStrList().Count(), 16);
    // GetShablon counts from 0, while levels count templates from -1, so field -n uses entry n -
    // 1. Field -10 of item 14 is "%2 - %1", and -16 of item 22 is the last template, entry 15.
    EXPECT_EQ(list.FormatStrList().GetShablon(0), S("$(dddd, d mmmm)k"));
    EXPECT_EQ(list.FormatStrList().GetShablon(9), S("%2 - %1"));
    EXPECT_EQ(list.FormatStrList().GetShablon(15), S("$(dd dddd)m"));

    EXPECT_EQ(list.GetItem(4)->Levels, (TKXTreeLevels{MakeTreeLevel(-1, 0, true, true, fkxAddedTime, -1, 25, 2),
                                           MakeTreeLevel(fkxFullAlbumName, 0, true, true, fkxBPM, 1, -1, 1)}));
    EXPECT_EQ(list.GetItem(5)->Levels.back(), MakeTreeLevel(fkxAlbum, 2, true, true, fkxDate, -1, -1, 1));
    EXPECT_EQ(list.GetItem(9)->Levels[2], MakeTreeLevel(-9, 0, true, true, fkxAddedTime, -1, 25, 0));
    EXPECT_EQ(list.GetItem(9)->Levels[3], MakeTreeLevel(fkxFullAlbumName, 0, true, true, fkxNull, -1, -1, 1));
    EXPECT_EQ(list.GetItem(10)->Levels[0], MakeTreeLevel(fkxFileType, 0, true, false, fkxNull, 1, -1, 0));
    EXPECT_EQ(list.GetItem(14)->Levels[0], MakeTreeLevel(-10, 1, true, false, fkxNull, 1, 0, 0));
    EXPECT_EQ(list.GetItem(16)->Levels[0], MakeTreeLevel(fkxDate, 3, true, true, fkxNull, -1, -1, 0));
    EXPECT_EQ(list.GetItem(22)->Levels[1], MakeTreeLevel(-16, 0, true, true, fkxLastPlayedTime, 1, 115, 0));
    EXPECT_EQ(list.GetItem(5)->Description,
        S("Классическая структура отображающая иерархию \"Жанр\\Испольнитель\\Альбом\""));
    EXPECT_EQ(list.GetItem(22)->Description, S("История фоспроизведения файлов"));
    EXPECT_TRUE(list.GetItem(21)->Description.isEmpty());
}

TEST(TreePages, FieldIcons)
{
    // Negative fields share icon 36 whatever template they name, even -40. The result -1 means no
    // icon: it comes for known fields without one and for 91, just past 90, which the built-in
    // filters page uses for its levels.
    const std::pair<int, int> cases[] = {
        {-1, 36}, {-40, 36}, {fkxTitle, 0}, {fkxArtist, 1}, {fkxFolder, 14}, {fkxComposer, 94}, {fkxHiden, 149},
        {fkxExist, -1}, {fkxAbsPath, -1}, {fkxNull, -1}, {79, 36}, {84, 35}, {90, 144}, {91, -1},
    };
    for (const auto& [field, icon] : cases)
        EXPECT_EQ(FieldImageIndex(field), icon) << field;
}

TEST(TreePages, DefaultPagesNameDefaultFilters)
{
    TKXTreePagesList pages;
    ASSERT_TRUE(LoadDefaultTreePages(pages));
    TFilterList filters;
    ASSERT_TRUE(LoadDefaultFilters(filters));
    for (int i = 0; i < pages.Count(); ++i) {
        // Pages and filters are joined by name alone, so renaming a default filter without its
        // pages would leave them without it. An empty name means that the page has no filter.
        const QString& name = pages.GetItem(i)->FilterName;
        if (!name.isEmpty()) {
            EXPECT_NE(filters.Filter(name), nullptr) << name.toStdString();
        }
    }
}
