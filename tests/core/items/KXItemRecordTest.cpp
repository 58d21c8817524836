#include "items/KXItemArena.h"
#include "items/KXItemRecord.h"

#include <QByteArray>

#include <utility>
#include <vector>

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

namespace {

// Texts as a stream stores them: UTF-16LE bytes.
QByteArray StoredBytes(QStringView text)
{
    QByteArray bytes;
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        bytes.append(char(unit & 0xFF));
        bytes.append(char(unit >> 8));
    }
    return bytes;
}

} // namespace

// Records made from stored texts keep path and strings in their own memory; whatever later
// changes or frees them, neighbours made from the memory given back stay intact.
TEST(KXItemRecord, RecordsFromStoredTextsChangeAndFreeCleanly)
{
    const QString longTitle(70000, u'ё'); // a record beyond the pool's largest piece
    struct TCase
    {
        QString Path;
        QString Title;
        QString Comment;
    };
    const std::vector<TCase> cases = {
        {u"C:\\a.mp3"_qs, u"Песня"_qs, {}},
        {u"D:\\Музыка\\Исполнитель\\01 - Длинное название.flac"_qs, u"Длинное название"_qs, u"Ripped by EAC"_qs},
        {u"E:\\b.mp3"_qs, {}, {}},
        {{}, u"Без пути"_qs, {}},
        {u"F:\\c.ogg"_qs, longTitle, u"x"_qs},
    };
    std::vector<QByteArray> stored;
    const auto make = [&](const TCase& c, TArenaBatch& batch) {
        TDBStoredText texts[dsCount];
        for (auto [slot, text] : {std::pair{dsFilePath, &c.Path}, {dsTitle, &c.Title}, {dsComment, &c.Comment}}) {
            stored.push_back(StoredBytes(*text));
            texts[slot] = {stored.back().constData(), size_t(text->size()), false};
        }
        return NewFieldRec(texts, batch);
    };
    const auto expect = [](TDBFieldID id, const TCase& c) {
        EXPECT_EQ(id->FilePath(), c.Path);
        EXPECT_EQ(id->Str(dsTitle), c.Title);
        EXPECT_EQ(id->Str(dsComment), c.Comment);
        EXPECT_TRUE(id->Str(dsTrack).isEmpty());
    };
    std::vector<std::pair<TDBFieldID, TCase>> live;
    {
        TArenaBatch batch;
        for (int round = 0; round < 3; ++round)
            for (const TCase& c : cases)
                live.emplace_back(make(c, batch), c);
    }
    for (auto& [id, c] : live)
        expect(id, c);
    // Changed in every way a record's strings change: a string set (the strings move to a
    // block of their own), the path within its room and beyond it.
    for (size_t i = 0; i < live.size(); i += 2) {
        auto& [id, c] = live[i];
        switch (i % 3) {
        case 0: c.Title = u"Новое название"_qs; id->SetStr(dsTitle, c.Title); break;
        case 1: c.Path = c.Path.left(3); id->SetStr(dsFilePath, c.Path); break;
        default: c.Path += u"\\ещё длиннее.mp3"_qs; id->SetStr(dsFilePath, c.Path); break;
        }
    }
    for (auto& [id, c] : live)
        expect(id, c);
    // Every other one freed, and records of all sizes made from what they gave back.
    std::vector<std::pair<TDBFieldID, TCase>> kept;
    for (size_t i = 0; i < live.size(); ++i) {
        if (i % 2)
            FreeFieldRec(live[i].first);
        else
            kept.push_back(live[i]);
    }
    {
        TArenaBatch batch;
        for (const TCase& c : cases)
            kept.emplace_back(make(c, batch), c);
    }
    for (const TCase& c : cases) {
        const TDBFieldID id = NewFieldRec(c.Path);
        id->SetStr(dsTitle, c.Title);
        kept.emplace_back(id, c);
        kept.back().second.Comment.clear();
    }
    for (auto& [id, c] : kept)
        expect(id, c);
    for (auto& [id, c] : kept)
        FreeFieldRec(id);
}

// Texts are copied in steps of a few sizes with overlapping ends: every length up to well
// beyond them comes back whole, as the path and as another string.
TEST(KXItemRecord, StoredTextsOfEveryShortLengthComeBackWhole)
{
    TArenaBatch batch;
    for (int length = 1; length <= 140; ++length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += QChar(u'а' + (i * 7 + length) % 32);
        const QByteArray bytes = StoredBytes(text);
        TDBStoredText texts[dsCount];
        texts[dsFilePath] = {bytes.constData(), size_t(length), false};
        texts[dsLirics] = {bytes.constData(), size_t(length), false};
        const TDBFieldID id = NewFieldRec(texts, batch);
        EXPECT_EQ(id->FilePath(), text) << length;
        EXPECT_EQ(id->Str(dsLirics), text) << length;
        FreeFieldRec(id);
    }
}

// Setting one text rewrites the block from the old one in runs: after any sequence of sets,
// of every text to empty, short, equal, from its own block or beyond 16-bit lengths, the texts
// read back as set and the block has the size of the one built from all texts at once.
TEST(KXItemRecord, OneTextSetGivesTheBlockOfAllTextsSet)
{
    const QString wide(70000, u'щ');
    const QString samples[] = {{}, u"а"_qs, u"Название"_qs, u"Комментарий подлиннее"_qs, wide};
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    TDBFieldDynData data;
    QString model[dsCount];
    for (int step = 0; step < 3000; ++step) {
        const auto index = TDynString(next(dsCount));
        const uint32_t pick = next(8);
        if (pick == 5) {
            const auto from = TDynString(next(dsCount));
            data.Set(index, data.View(from)); // straight out of the block being replaced
            model[index] = QString(model[from]);
        } else {
            // The wide text now and then; else a sample or the text it holds.
            const QString value = pick < 5 ? samples[pick == 4 && next(4) != 0 ? 2 : pick] : model[index];
            data.Set(index, value);
            model[index] = value;
        }
        QStringView views[dsCount];
        for (int i = 0; i < dsCount; ++i) {
            ASSERT_EQ(data.View(TDynString(i)), model[i]) << step << ' ' << i;
            views[i] = model[i];
        }
        TDBFieldDynData whole;
        whole.SetAll(views);
        ASSERT_EQ(data.HeapBytes(), whole.HeapBytes()) << step;
    }
}
