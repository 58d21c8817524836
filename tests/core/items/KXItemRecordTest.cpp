#include "items/KXItemRecord.h"

#include <gtest/gtest.h>

TEST(KXItemRecord, FreshRecord)
{
    const TDBFieldID id = NewFieldRec(u"C:\\a.mp3");
    EXPECT_TRUE(id->BinData.Exist);
    EXPECT_EQ(id->BinData.AbsIndex, -1);
    for (int k = 0; k < dkCount; ++k)
        EXPECT_EQ(ListedID(id->BinData, TKXDictionaryKind(k)), -1) << k;
    EXPECT_EQ(id->FilePath(), u"C:\\a.mp3");
    for (int s = dsTitle; s < dsCount; ++s)
        EXPECT_TRUE(id->Str(TDynString(s)).isEmpty()) << s;
    FreeFieldRec(id);
}

TEST(KXItemRecord, StringsKeepEachOtherWhateverTheirSizes)
{
    const TDBFieldID id = NewFieldRec(u"C:\\a.mp3");
    const QString longText(70000, u'ж'); // beyond a 16-bit length
    id->SetStr(dsTitle, u"Title");
    id->SetStr(dsLirics, longText);
    id->SetStr(dsComment, u"Comment");
    id->SetStr(dsFilePath, u"D:\\a much longer path than the first one.flac"); // outgrows its room
    EXPECT_EQ(id->Str(dsLirics), longText);
    id->SetStr(dsLirics, u"");
    EXPECT_EQ(id->Str(dsTitle), u"Title");
    EXPECT_EQ(id->Str(dsComment), u"Comment");
    EXPECT_EQ(id->FilePath(), u"D:\\a much longer path than the first one.flac");
    id->SetStr(dsFilePath, u"E:\\b.mp3"); // fits the room again
    EXPECT_EQ(id->FilePath(), u"E:\\b.mp3");
    EXPECT_TRUE(id->Str(dsLirics).isEmpty());
    id->SetStr(dsTitle, id->Str(dsComment)); // from its own storage
    EXPECT_EQ(id->Str(dsTitle), u"Comment");
    FreeFieldRec(id);
}

TEST(KXItemRecord, BitsChangeAtomicallyAndIndependently)
{
    const TDBFieldID id = NewFieldRec();
    EXPECT_TRUE(id->TakeCustMark(0x01));
    EXPECT_FALSE(id->TakeCustMark(0x01));
    id->SetStateBits(0x20);
    id->SetStateBits(0x01);
    id->ClearStateBits(0x20);
    EXPECT_EQ(id->State(), 0x01);
    EXPECT_EQ(id->CustMark(), 0x01);
    FreeFieldRec(id);
}
