/*
 * Checks the named column sets of TKXColSetList: their byte layout, unique names, change
 * broadcasts and built-in defaults. Lists are written to memory buffers or files and read back,
 * and hand-made hex streams stand for duplicates and damage. A list built with a document reports
 * its changes through the notification system, where a recorder counts them; BeginUpdate and
 * EndUpdate join several changes into one report.
 */
#include "browse/KXColumnSets.h"

#include "catalogue/KXCatalogueDocument.h"
#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "util/KXError.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

class TFakeDocument : public IKXCatalogueDocument
{
public:
    TKXDataBase* DocumentDataBase() const override { return &FDataBase; }
    // Mutable because DocumentDataBase is const but has to hand out a non-const pointer.
    mutable TKXDataBase FDataBase;
};

// Counts the column-set broadcasts and remembers their Data1.
class TColumnSetRecorder : public TKXDBControlsNotificator
{
public:
    // Other reasons are ignored, so only column-set changes are counted. Tests just construct the
    // recorder and make no call to register it.
    void KXDB_Notify(TKXDataBase*, uint32_t reason, void* data1, void* data2) override
    {
        if (reason != kxnColumnSetsChanged)
            return;
        ++Count;
        Data1 = data1;
        EXPECT_EQ(data2, nullptr);
    }
    int Count = 0;
    void* Data1 = nullptr;
};

QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// Also checks that the count returned by WriteToStream matches the bytes that reached the buffer.
QByteArray Written(const TKXColSetList& list)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const uint32_t written = list.WriteToStream(buffer);
    EXPECT_EQ(written, uint32_t(buffer.size()));
    return buffer.data();
}

QStringList Names(const TKXColSetList& list)
{
    QStringList names;
    list.GetNames(names);
    return names;
}

// The field -1 makes sure that a negative number survives the stream, where it appears as
// ffffffff.
const TKXListColumns TwoColumns{{fkxArtist, 100}, {-1, 50}};

} // namespace

TEST(ColumnSets, StreamLayoutRoundTrips)
{
    TKXColSetList list;
    list.Add(S("A"), TwoColumns);
    list.Add(S("Пусто"), {});
    const QByteArray bytes = Written(list);
    // The first 44 bytes are the signature (12), the set count (4), the name "A" (8), its column
    // count (4) and two columns of 8 bytes. Numbers are little-endian, so width 100 is 64000000.
    // The name's length counts bytes and includes the fffe mark: 2 + 2 = 4.
    EXPECT_EQ(bytes.left(12 + 4 + 8 + 4 + 16).toHex(),
        QByteArray("KXColListSig").toHex() + "02000000" "04000000fffe4100" "02000000" "0e00000064000000"
                                             "ffffffff32000000");
    // Five letters of 2 bytes and the mark make 12, or 0c.
    EXPECT_EQ(bytes.mid(44).toHex(), "0c000000fffe1f044304410442043e04" "00000000"); // name, zero count

    TKXColSetList read;
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    EXPECT_EQ(read.ReadFromStream(in), uint32_t(bytes.size()));
    EXPECT_EQ(Names(read), (QStringList{S("A"), S("Пусто")}));
    EXPECT_EQ(read.GetKXColSetListItem(0).ColSet, TwoColumns);
    EXPECT_TRUE(read.GetKXColSetListItem(1).ColSet.empty());
}

TEST(ColumnSets, NamesAreUniqueWithCase)
{
    TKXColSetList list;
    EXPECT_EQ(list.Add(S("Стандарт"), TwoColumns), 0);
    // A taken name is refused with -1 and its set stays as it was, while a name that differs only
    // in case is a new entry.
    EXPECT_EQ(list.Add(S("Стандарт"), {}), -1);
    EXPECT_EQ(list.Add(S("стандарт"), {}), 1);
    EXPECT_EQ(list.IndexOf(S("стандарт")), 1);
    EXPECT_EQ(list.IndexOf(S("СТАНДАРТ")), -1);
    list.UpdateColSet(1, TwoColumns);
    EXPECT_EQ(list.GetKXColSetListItem(1).ColSet, TwoColumns);

    // A stream that holds a name twice keeps the first.
    QByteArray bytes = Hex("4b58436f6c4c697374536967" "02000000" "04000000fffe4100" "00000000"
                           "04000000fffe4100" "01000000" "0100000002000000");
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    // Reading replaces the two sets held before. The second "A" is dropped, but its bytes are
    // still consumed, so the count returned covers the whole stream.
    EXPECT_EQ(list.ReadFromStream(in), uint32_t(bytes.size()));
    ASSERT_EQ(list.Count(), 1);
    // The first "A" has no columns and the second has one, so an empty set shows which of them was
    // kept.
    EXPECT_TRUE(list.GetKXColSetListItem(0).ColSet.empty());
}

TEST(ColumnSets, ChangesReachTheOwnersCatalogueOncePerBatch)
{
    TFakeDocument document;
    TColumnSetRecorder recorder;
    TKXColSetList list(&document);
    list.Add(S("a"), {});
    EXPECT_EQ(recorder.Count, 1);
    EXPECT_EQ(recorder.Data1, static_cast<void*>(&document));
    // Changing the columns of an existing set sends no broadcast, unlike adding one.
    list.UpdateColSet(0, TwoColumns);
    EXPECT_EQ(recorder.Count, 1);

    list.BeginUpdate();
    list.BeginUpdate();
    list.Add(S("b"), {});
    list.Delete(0);
    // Batches nest: the inner EndUpdate stays silent, and the outer one sends a single report for
    // both the Add and the Delete.
    list.EndUpdate();
    EXPECT_EQ(recorder.Count, 1);
    list.EndUpdate();
    EXPECT_EQ(recorder.Count, 2);
    list.EndUpdate(); // one too many: reports, and the nesting stays at 0
    EXPECT_EQ(recorder.Count, 3);
    list.Add(S("c"), {});
    EXPECT_EQ(recorder.Count, 4);

    const QByteArray bytes = Written(list);
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    // A read replaces the whole list but is reported once, like a batch.
    list.ReadFromStream(in);
    EXPECT_EQ(recorder.Count, 5);

    // A list without an owner has no catalogue to notify, so the count stays at 5.
    TKXColSetList orphan;
    orphan.Add(S("a"), {});
    EXPECT_EQ(recorder.Count, 5);
}

TEST(ColumnSets, AStreamWithoutSignatureIsLeftAlone)
{
    TFakeDocument document;
    TColumnSetRecorder recorder;
    TKXColSetList list(&document);
    list.Add(S("kept"), TwoColumns);
    recorder.Count = 0;

    QBuffer in;
    // Differs from the signature only in its twelfth character, so all 12 bytes have to be
    // compared.
    in.setData(QByteArray("KXColListSiX and more"));
    in.open(QIODevice::ReadOnly);
    in.seek(3);
    in.seek(0);
    EXPECT_EQ(list.ReadFromStream(in), 0u);
    // The position is put back to where reading began, so the caller can try the stream as
    // something else.
    EXPECT_EQ(in.pos(), 0);
    EXPECT_EQ(Names(list), QStringList{S("kept")});
    EXPECT_EQ(recorder.Count, 1); // the read batch still ends
}

TEST(ColumnSets, ADamagedStreamRaisesAndKeepsTheList)
{
    // Each stream breaks at another step. The first promises two columns and holds one; ffffff7f
    // is 2147483647, far more than the data can hold; the name claims 64 bytes with 8 left;
    // fdffffff is -3; the last ends inside the set count.
    const char* damaged[] = {
        "4b58436f6c4c697374536967" "01000000" "04000000fffe4100" "02000000" "0e00000064000000", // a column short
        "4b58436f6c4c697374536967" "01000000" "04000000fffe4100" "ffffff7f",                   // huge column count
        "4b58436f6c4c697374536967" "ffffff7f",                                                 // huge set count
        "4b58436f6c4c697374536967" "01000000" "40000000fffe4100" "00000000",                   // name runs off the end
        "4b58436f6c4c697374536967" "fdffffff",                                                 // negative count
        "4b58436f6c4c697374536967" "0100",
    };
    for (const char* hex : damaged) {
        SCOPED_TRACE(hex);
        TKXColSetList list;
        list.Add(S("kept"), TwoColumns);
        QBuffer in;
        in.setData(Hex(hex));
        in.open(QIODevice::ReadOnly);
        EXPECT_THROW(list.ReadFromStream(in), EKXError);
        // The old set must survive the exception, so a read may not touch the list until the whole
        // stream has been taken in.
        EXPECT_EQ(Names(list), QStringList{S("kept")});
    }
}

TEST(ColumnSets, FilesAreWrittenAndReadWhenPresent)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(S("sets.bin"));
    TKXColSetList list;
    list.Add(S("x"), TwoColumns);
    // The same 44 bytes as the one-set part of the layout test.
    EXPECT_EQ(list.WriteToFile(file), 12u + 4 + 8 + 4 + 16);
    TKXColSetList read;
    // A missing file is not an error on reading and leaves the list empty, while writing into a
    // missing folder raises.
    read.ReadFromFile(dir.filePath(S("missing.bin")));
    EXPECT_EQ(read.Count(), 0);
    read.ReadFromFile(file);
    EXPECT_EQ(read.GetKXColSetListItem(0).ColSet, TwoColumns);
    EXPECT_THROW(list.WriteToFile(dir.filePath(S("no/such/folder/sets.bin"))), EKXError);
}

TEST(ColumnSets, BuiltInDefaults)
{
    TKXColSetList list;
    LoadDefaultColumnSets(list);
    EXPECT_EQ(Names(list), (QStringList{S("Стандарт"), S("Редактор тега"), S("Подробно"), S("Характеристики файла"),
                               S("Даты и статистика")}));
    // Column counts in the order of the names above. The loop runs to list.Count(), so another
    // built-in set needs its number here too.
    const size_t sizes[] = {18, 32, 28, 13, 14};
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list.GetKXColSetListItem(i).ColSet.size(), sizes[i]);
    // Compares order and width as well as the fields, so moving a default column or resizing it
    // means changing this list.
    EXPECT_EQ(list.GetKXColSetListItem(0).ColSet,
        (TKXListColumns{{fkxArtist, 195}, {fkxTitle, 181}, {fkxTrack, 46}, {fkxTime, 46}, {fkxAlbum, 120},
            {fkxDate, 50}, {fkxUserFlag, 25}, {fkxRate, 100}, {fkxGenre, 120}, {fkxComment, 150},
            {fkxFileSize, 50}, {fkxBitRate, 50}, {fkxSampleRate, 43}, {fkxFileChanelMode, 71}, {fkxBPM, 34},
            {fkxEncoder, 109}, {fkxFileType, 60}, {fkxFilePath, 473}}));
    EXPECT_EQ(list.GetKXColSetListItem(3).ColSet,
        (TKXListColumns{{fkxArtist, 195}, {fkxTitle, 181}, {fkxTrack, 47}, {fkxTime, 40}, {fkxUserFlag, 28},
            {fkxFileType, 60}, {fkxBitRate, 50}, {fkxSampleRate, 49}, {fkxEncoder, 135}, {fkxFileChanelMode, 81},
            {fkxFileSize, 63}, {fkxState, 200}, {fkxFilePath, 720}}));
    EXPECT_EQ(list.GetKXColSetListItem(4).ColSet.back(), (TKXListColumn{fkxPlayListEntryCnt, 28}));
    EXPECT_EQ(list.GetKXColSetListItem(1).ColSet[21], (TKXListColumn{fkxPublisher, 200}));
}
