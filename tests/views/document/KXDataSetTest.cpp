// The document's parts and notifications, its buffered copies and the ears.

#include "DocumentTestSupport.h"

#include "views/document/KXBufferedDataSet.h"
#include "views/document/KXCoverCashe.h"
#include "views/document/KXDBEar.h"

#include "catalogue/KXDataBaseBuffer.h"
#include "catalogue/KXNotifications.h"
#include "filework/KXCueCache.h"
#include "filework/KXPlugInManager.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// One notification as an ear received it. The pointers are stored as they came and never followed
// here, because Data2 can carry a plain number that NotifyNumberOf reads back.
struct THeard
{
    uint32_t Reason;
    void* Data1;
    void* Data2;
};

// An ear on a document that records what it hears.
struct TRecordingEar
{
    TKXDBEar Ear;
    std::vector<THeard> Heard;
    explicit TRecordingEar(TCustomKXDocument* document)
    {
        Ear.DataSet = document;
        // The handler captures this, so the recording ear must stay where it was built; a copy's
        // handler would still write into the first one's Heard.
        Ear.OnNotify = [this](TKXDataBase*, uint32_t reason, void* d1, void* d2) { Heard.push_back({reason, d1, d2}); };
    }
};

class Document : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    // Declared after Dir, so the folder exists before the document is made in it and is removed
    // only after the document is gone.
    std::unique_ptr<TKXDataSet> DataSet = NewDocument(Dir);
};

} // namespace

TEST_F(Document, OwnsItsPartsAndSizesTheCoverCaches)
{
    // Compared by address: the document and its plug-in manager must work on one and the same
    // catalogue, not on equal copies.
    EXPECT_EQ(DataSet->DocumentDataBase(), &DataSet->DataBase());
    EXPECT_EQ(DataSet->PluginManager().DataBase(), &DataSet->DataBase());
    EXPECT_EQ(DataSet->ColSetList()->Owner(), DataSet.get());
    EXPECT_EQ(DataSet->AlbumCoverCashe().Width(), 128);
    EXPECT_TRUE(DataSet->AlbumCoverCashe().ShowShadow);
    EXPECT_EQ(DataSet->AlbumHintCoverCashe().Width(), 130);
    EXPECT_EQ(DataSet->AlbumHintCoverCashe().Height(), 130);
    EXPECT_FALSE(DataSet->AlbumHintCoverCashe().ShowShadow);
    EXPECT_EQ(DataSet->AlbumCoverCashe().Owner(), DataSet.get());
}

TEST_F(Document, ImageIndexAsksTheHandlerWithMinusOnePreset)
{
    for (int field : {0, 21, 77, -1})
        EXPECT_EQ(DataSet->ImageIndexOf(field), -1);
    // The handler receives the index by reference with -1 already in it, so a handler that leaves
    // it alone gives the same answer as having none. Here 21 becomes 42.
    DataSet->OnGetImageIndex = [](TCustomKXDocument*, int field, int& index) {
        EXPECT_EQ(index, -1);
        index = field * 2;
    };
    EXPECT_EQ(DataSet->ImageIndexOf(21), 42);
}

TEST_F(Document, FavouriteFoldersAreSortedWithoutCaseAndWithoutDuplicates)
{
    DataSet->SetFavFolders({QStringLiteral("D:\\Яблоко"), QStringLiteral("c:\\Музыка")});
    // Differs from "c:\Музыка" only in case, so it is dropped and the spelling that came first
    // stays. The next folder is new and sorts to the front, which leaves three.
    DataSet->AddFavFolder(QStringLiteral("C:\\музыка"));
    DataSet->AddFavFolder(QStringLiteral("C:\\Аудиокниги"));
    EXPECT_EQ(DataSet->FavFolders(),
              (QStringList{QStringLiteral("C:\\Аудиокниги"), QStringLiteral("c:\\Музыка"), QStringLiteral("D:\\Яблоко")}));
}

TEST_F(Document, TemplateDeletionAndTreePageChangesAreBroadcastWithTheDocument)
{
    TRecordingEar ear(DataSet.get());
    // The arg call replaces both %1 marks and keeps the extra percent sign, so the four templates
    // run from "%0 шаблон 0" to "%3 шаблон 3" and are all distinct.
    for (int i = 0; i < 4; ++i)
        DataSet->FormatStrList()->Add(QStringLiteral("%%1 шаблон %1").arg(i));
    // Del takes an item ID, not a list index, so index 3, the last of the four, is converted
    // first. The same ID must come back in Data2.
    DataSet->FormatStrList()->Del(TKXFormatStrList::ListIdxToItemID(3));
    ASSERT_FALSE(ear.Heard.empty());
    EXPECT_EQ(ear.Heard.back().Reason, uint32_t(kxnTemplateDeleted));
    EXPECT_EQ(ear.Heard.back().Data1, DataSet.get());
    EXPECT_EQ(NotifyNumberOf(ear.Heard.back().Data2), TKXFormatStrList::ListIdxToItemID(3));

    ear.Heard.clear();
    TKXTreePagePropertys page;
    page.Name = QStringLiteral("Новая страница");
    DataSet->TreePagesList().Add(page);
    ASSERT_FALSE(ear.Heard.empty());
    EXPECT_EQ(ear.Heard.back().Reason, uint32_t(kxnTreePageAdded));
    EXPECT_EQ(ear.Heard.back().Data1, DataSet.get());
}

TEST_F(Document, EarsHearOnlyTheirOwnDocumentsCatalogue)
{
    AddItems(DataSet->DataBase(), 3);
    TRecordingEar own(DataSet.get());
    TRecordingEar none(nullptr);
    // Buffering dsdDataBase gives the copy a catalogue of its own, so an ear on the copy must stay
    // silent when the parent's catalogue notifies.
    TBufferedKXDataSet buffer(*DataSet, dsdDataBase, DataSet->DataBase().AllItem());
    TRecordingEar onBuffer(&buffer);
    // An ear that throws stops no other ear.
    TKXDBEar throwing;
    throwing.DataSet = DataSet.get();
    throwing.OnNotify = [](TKXDataBase*, uint32_t, void*, void*) { throw std::runtime_error("ухо сломалось"); };
    // Bound after the throwing ear, while own was bound before it: whether ears are called from
    // first to last or the other way, one of the two comes after the throw.
    TRecordingEar after(DataSet.get());

    DataSet->DataBase().Notify(kxnFiltersEdited, nullptr, nullptr);
    EXPECT_EQ(own.Heard.size(), 1u);
    EXPECT_EQ(after.Heard.size(), 1u);
    EXPECT_TRUE(none.Heard.empty());
    EXPECT_TRUE(onBuffer.Heard.empty());
}

TEST_F(Document, BufferedTreePagesChangeTheCopyUntilUpdateParent)
{
    DataSet->LoadAdditionalData(QString());
    // Both counts are taken before the copy is made, so the later checks hold however many pages
    // and filters were loaded.
    const int pages = DataSet->TreePagesList().Count();
    const int filters = DataSet->FilterList()->Count();
    // Only the tree pages and their filters are copied in this mode. The catalogue and cover cache
    // stay the parent's, and the parts that were not asked for are null or empty, so check them
    // before use.
    TBufferedKXDataSet copy(*DataSet, dsdTreePagesList);
    EXPECT_EQ(&copy.DataBase(), &DataSet->DataBase());
    EXPECT_EQ(&copy.AlbumCoverCashe(), &DataSet->AlbumCoverCashe());
    EXPECT_EQ(copy.ColSetList(), nullptr);
    EXPECT_EQ(copy.FormatStrList(), nullptr);
    EXPECT_TRUE(copy.RenamePaterns().isEmpty());

    TRecordingEar ear(DataSet.get());
    TKXTreePagePropertys page;
    page.Name = QStringLiteral("Черновик");
    copy.TreePagesList().Add(page);
    copy.FilterList()->Add(QStringLiteral("Новый фильтр"));
    ASSERT_FALSE(ear.Heard.empty());
    // The ear is bound to the parent yet hears the copy, since the two share a catalogue. Data1 is
    // what tells which document changed.
    EXPECT_EQ(ear.Heard.back().Data1, &copy);
    EXPECT_EQ(DataSet->TreePagesList().Count(), pages);
    EXPECT_EQ(DataSet->FilterList()->Count(), filters);

    // Until this call the parent keeps its old counts; the call carries over both lists, one added
    // page and one added filter.
    copy.UpdateParent();
    EXPECT_EQ(DataSet->TreePagesList().Count(), pages + 1);
    EXPECT_EQ(DataSet->FilterList()->Count(), filters + 1);
}

TEST_F(Document, BufferedTemplatesAndCatalogueAreWrittenBack)
{
    DataSet->FormatStrList()->Add(QStringLiteral("%1"));
    {
        TBufferedKXDataSet copy(*DataSet, dsdFormatStrList);
        copy.FormatStrList()->Add(QStringLiteral("%2 — %1"));
        EXPECT_EQ(DataSet->FormatStrList()->Count(), 1);
        copy.UpdateParent();
        EXPECT_EQ(DataSet->FormatStrList()->Count(), 2);
    }
    AddItems(DataSet->DataBase(), 2);
    const TDBFieldID item = DataSet->DataBase().Items(0);
    // Given a list of IDs, the copy's own catalogue holds just those items: one here, although two
    // were added to the parent.
    TBufferedKXDataSet copy(*DataSet, dsdDataBase, {item});
    EXPECT_NE(&copy.DataBase(), &DataSet->DataBase());
    EXPECT_EQ(copy.DataBase().Count(), 1);
}

TEST_F(Document, LoadingPlugInsCreatesTheCueCacheOnce)
{
    // The cue cache is a single one for the whole process, so this test needs a start at which no
    // document has left one behind.
    ASSERT_EQ(CueFilesCashe(), nullptr);
    DataSet->LoadPlugIns(Dir.filePath(QStringLiteral("нет плагинов")));
    TCueFilesCashe* cache = CueFilesCashe();
    EXPECT_NE(cache, nullptr);
    // A second load must keep the existing cache, as pointers handed out after the first load
    // would otherwise dangle.
    DataSet->LoadPlugIns(Dir.filePath(QStringLiteral("нет плагинов")));
    EXPECT_EQ(CueFilesCashe(), cache);
    // The cache goes with the document, so the local pointer must not be used past this line.
    DataSet.reset();
    EXPECT_EQ(CueFilesCashe(), nullptr);
}
