/*
 * Checks how a selection of catalogue items is lent to a plug-in as an array of records and given
 * back. The fixture answers hcGetSelection from three items; the tests edit the lent records, set
 * CancelCount and call Release on the array's FinalFlag. That release takes effect when the main
 * thread next processes events, so the tests run processEvents before they look at the catalogue
 * and at LiveCount, which shows whether the array's helper is gone.
 */
#include "catalogue/KXDataBase.h"
#include "filework/KXExportArrayHelper.h"
#include "filework/KXHostCallBack.h"
#include "filework/KXHostRequestHandler.h"
#include "filework/KXPlugInManager.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Member order matters: Manager is built on DB and Handler on Manager, and destruction runs the
// other way round.
struct TSelectionHost
{
    TKXDataBase DB;
    std::unique_ptr<TKXPlugInManager> Manager =
        std::make_unique<TKXPlugInManager>(&DB, QDir::tempPath() + "/kx-array-guard");
    TKXHostRequestHandler Handler{*Manager, nullptr};
    TDBFieldID A, B, C;

    TSelectionHost()
    {
        TKXMultiQueryParam query;
        A = DB.AddFile("C:\\m\\a.mp3", query);
        B = DB.AddFile("C:\\m\\b.mp3", query);
        C = DB.AddFile("C:\\m\\c.mp3", query);
        for (TDBFieldID id : {A, B, C})
            DB.SetTitle(id, "old");
        // A is listed twice on purpose: C stands at index 3 here but at index 2 once the duplicate
        // is dropped, and Focus has to follow. The lambda keeps this, so the fixture must stay
        // where it was built.
        Handler.OnGetSelection = [this](TDBFieldIDList& selected, TDBFieldID& focused) {
            selected = {A, B, A, C};
            focused = C;
            return true;
        };
    }
    // The answer to hcGetSelection, as a plug-in gets it.
    PKXExportArray Selection()
    {
        // Starts as 1 so that a null result proves the host wrote the cell; the request answers
        // prDone even when there is no selection.
        KXNativeUInt cell = 1;
        EXPECT_EQ(Handler.HandlePluginRequest(Manager.get(), nullptr, hcGetSelection, 0, &cell), uint32_t(prDone));
        return reinterpret_cast<PKXExportArray>(cell);
    }
};

// What a plug-in does to change a text: a host block stored into the field.
void SetTitle(TKXExportData* record, const char16_t* text, size_t units)
{
    // The host puts the block's address straight into the field. Three units ask for 8 bytes,
    // which leaves room for the terminating zero copied below.
    ASSERT_EQ(PlugInHostCallBack(0, hcAllocMem, (units + 1) * 2, KX_EXPORT_FIELD_CELL(record, rwTitle)),
              uint32_t(prDone));
    std::memcpy(record->rwTitle, text, (units + 1) * 2);
}

QString Text(const char16_t* block)
{
    return QString::fromUtf16(block);
}

} // namespace

TEST(ExportArrayHelper, SelectionIsLentWithoutDuplicatesAndTheFocusIndex)
{
    TSelectionHost host;
    PKXExportArray array = host.Selection();
    ASSERT_NE(array, nullptr);
    // The unary plus passes a copy of the value, so the macro binds no reference to the record's
    // field.
    ASSERT_EQ(+array->Count, 3u);
    EXPECT_EQ(+array->Focus, 2);
    EXPECT_EQ(+array->CancelCount, -1);
    EXPECT_EQ(Text(array->Items[0]->roFilePath), "C:\\m\\a.mp3");
    EXPECT_EQ(Text(array->Items[2]->roFilePath), "C:\\m\\c.mp3");
    EXPECT_EQ(+array->Items[1]->roHandler, 0u);

    TKXFinalFlag* flag = array->FinalFlag;
    flag->Release(flag);
    flag->Release(flag); // once is enough; the second call finds nothing
    QCoreApplication::processEvents();
    EXPECT_EQ(TKXExportArrayHelper::LiveCount(), 0);

    host.Handler.OnGetSelection = [](TDBFieldIDList&, TDBFieldID&) { return false; };
    EXPECT_EQ(host.Selection(), nullptr); // the active control shows no catalogue items
}

TEST(ExportArrayHelper, ReleaseTakesBackTheLeadingRecordsItSays)
{
    // CancelCount counts records from the front: 2 takes a and b, -1 and 0 take nothing, and 7
    // stops at the three that exist.
    const struct
    {
        int32_t CancelCount;
        bool DeleteB;
        const char* Titles; // of a, b, c afterwards ('-' for deleted)
    } cases[] = {
        {-1, false, "old old old"},
        {0, false, "old old old"},
        {2, false, "new new old"},
        {3, true, "new - new"},
        {7, false, "new new new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.CancelCount);
        TSelectionHost host;
        PKXExportArray array = host.Selection();
        ASSERT_NE(array, nullptr);
        for (uint32_t i = 0; i < array->Count; ++i)
            SetTitle(array->Items[i], u"new", 3);
        array->Items[0]->rwState = esHasPicture;
        array->Items[0]->rwOperationFlags |= ofStateChanged;
        array->CancelCount = c.CancelCount;
        // Deleted while its record is still lent: the take-back must pass over b and still reach
        // c.
        if (c.DeleteB)
            host.DB.Del(host.B);
        array->FinalFlag->Release(array->FinalFlag);
        EXPECT_EQ(host.DB.Title(host.A), "old") << "taken back only on the main thread's next turn";
        QCoreApplication::processEvents();

        QStringList titles;
        for (TDBFieldID id : {host.A, host.B, host.C})
            titles << (c.DeleteB && id == host.B ? QStringLiteral("-") : host.DB.Title(id));
        EXPECT_EQ(titles.join(' '), c.Titles);
        EXPECT_EQ((host.DB.State(host.A) & KXStateHasPicture) != 0, c.CancelCount > 0);
        EXPECT_EQ(TKXExportArrayHelper::LiveCount(), 0);
    }
}

TEST(ExportArrayHelper, SelectionNeverGivenBackIsFreedWithTheManager)
{
    TSelectionHost host;
    ASSERT_NE(host.Selection(), nullptr);
    ASSERT_NE(host.Selection(), nullptr);
    EXPECT_EQ(TKXExportArrayHelper::LiveCount(), 2);
    // No events are processed here, so the manager itself has to free both selections.
    host.Manager.reset();
    EXPECT_EQ(TKXExportArrayHelper::LiveCount(), 0);
}

TEST(ExportArrayHelper, SelectionNobodyTookEndsWithoutChanges)
{
    TSelectionHost host;
    TKXExportArrayHelper* helper = TKXExportArrayHelper::Create(host.DB, {host.A, host.C}, 1);
    PKXExportArray array = helper->ExportArray();
    EXPECT_EQ(+array->Focus, 1);
    // No plug-in has a picture editor: the caller ends the selection itself.
    ASSERT_FALSE(host.Manager->FileSupport().EditAlbumArt(array));
    // Finish frees the helper at once, without a turn of the event loop, so array must not be used
    // afterwards.
    helper->Finish();
    EXPECT_EQ(TKXExportArrayHelper::LiveCount(), 0);
    EXPECT_EQ(host.DB.Title(host.A), "old");
}
