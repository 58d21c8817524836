// The catalogue stream byte for byte, round trips, older versions, damaged streams and the
// in-place writes into the open catalogue file.

#include "catalogue/KXDataBase.h"
#include "catalogue/KXDataBaseStream.h"
#include "catalogue/KXInPlaceWriter.h"
#include "catalogue/KXLookupTables.h"
#include "catalogue/KXNotifications.h"
#include "catalogue/KXPlayLists.h"
#include "util/KXTaskGroup.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// --- building expected bytes independently of the code under test ---

void PutInt32(QByteArray& out, int32_t value)
{
    // The byte order is fixed here, so the expected bytes are the same on any machine.
    char raw[4];
    qToLittleEndian(value, raw);
    out.append(raw, 4);
}

// The count is in bytes and includes the two-byte mark FF FE: an empty string is stored as 2 and
// the mark, 6 bytes in all, and "Кино" has the count 2 + 8 = 10.
void PutString(QByteArray& out, const QString& text)
{
    PutInt32(out, int32_t(2 + 2 * text.size()));
    out.append("\xFF\xFE", 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
}

// Text without the mark, counted by its bytes alone; the missing FF FE is what tells a reader that
// it is not UTF-16.
void PutAnsi(QByteArray& out, const QByteArray& text)
{
    PutInt32(out, int32_t(text.size()));
    out.append(text);
}

// The first number is the block's length without the closing zero, so an empty block says 16 and
// takes 20 bytes.
QByteArray EmptyDictionaryBlock()
{
    QByteArray block;
    for (int32_t v : {16, 12, 0, 0, 0})
        PutInt32(block, v);
    return block;
}

// Starts with a zero character, so it must be built from a literal whose length is known; a
// zero-terminated conversion would give an empty string.
const QString Separator = QStringLiteral(u"\u0000\u0001\u0002");

// A play-list record with no link and no entries.
QByteArray EmptyListRecord(const QString& name, int entries = 0, bool changed = false)
{
    // For the history's 23-letter name this makes 62 + 12 + 6 + 4 + 2 + 4 = 90 bytes, the figure
    // the size check of the empty catalogue uses.
    QByteArray out;
    PutString(out, name + Separator + QStringLiteral("35"));
    PutString(out, Separator);
    PutString(out, QString());
    PutInt32(out, 0);           // DiskSN
    out.append(changed ? '\1' : '\0'); // DiffFromM3U
    out.append('\0');                  // AutoUpdateMode
    PutInt32(out, entries);
    // Entries are the positions of items in stored order, here simply 0, 1, 2 and so on.
    for (int i = 0; i < entries; ++i)
        PutInt32(out, i);
    return out;
}

// The play history is stored as a play-list record under this name, ahead of the play lists
// proper.
const QString HistoryName = QStringLiteral("История воспроизведения");

// SaveToStream returns 0 for success, while LoadFromStream returns 1, so the two results must not
// be tested alike.
QByteArray Save(TKXDataBase& db, const QString& dest = QString())
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    EXPECT_EQ(db.SaveToStream(buffer, dest), 0u);
    return buffer.data();
}

// Passes on the loader's result: 1 means loaded, 0 a wrong signature, and more than 1 a stream
// that broke off or made no sense.
uint32_t Load(TKXDataBase& db, const QByteArray& bytes, uint32_t* version = nullptr,
              const QString& source = QString())
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    uint32_t stored = 0;
    const uint32_t result = db.LoadFromStream(buffer, stored, source);
    if (version)
        *version = stored;
    return result;
}

// Does no range check: four bytes must exist from the given position on.
int32_t Int32At(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<int32_t>(bytes.constData() + at);
}

TDBFieldID AddItem(TKXDataBase& db, const QString& path)
{
    TKXMultiQueryParam query;
    return db.AddFile(path, query);
}

// A stream of any version, shape and contents, as older or other writers made them.
struct TStreamParts
{
    // The defaults describe the current shape, so a test sets just the parts that differ from it.
    int32_t Version = 12;
    int32_t HeaderSize = 33;
    int32_t StringsPerItem = 11;
    int32_t RecordSize = 149;
    int Dictionaries = 13;
    // Zero bytes kept behind the history, so that it can grow in the file without moving what
    // follows.
    bool Reserve = true;
    std::vector<QByteArray> Entries; // fixed part and strings of each item
    // Four zero bytes are a count of 0 play lists; tests replace them with other counts, records
    // or a broken-off end.
    QByteArray PlayLists = QByteArray(4, '\0');
};

// Writes its own creator and comment texts, so loading cannot depend on those of the current
// program.
QByteArray Compose(const TStreamParts& parts)
{
    QByteArray out = CatalogueStreamSignature();
    PutString(out, QStringLiteral("другая программа"));
    PutString(out, QStringLiteral("комментарий"));
    const qsizetype headerAt = out.size();
    // Eight numbers and one flag byte make the usual 33 bytes. Offset and length of the items are
    // still 0 here, because the dictionaries come before the items and their end is not known yet.
    QByteArray header;
    for (int32_t v : {parts.HeaderSize, parts.Version, 0, 0, parts.StringsPerItem, 0,
                      parts.RecordSize, int32_t(parts.Entries.size())})
        PutInt32(header, v);
    header.append('\0');
    // A size of 32 cuts off the flag byte. At least 4 bytes stay, since the reader needs the size
    // field itself.
    header.resize(std::max<qsizetype>(parts.HeaderSize, 4));
    out.append(header);
    for (int i = 0; i < parts.Dictionaries; ++i)
        out.append(EmptyDictionaryBlock());
    const int32_t itemsAt = int32_t(out.size());
    for (const QByteArray& entry : parts.Entries)
        out.append(entry);
    // The two numbers stand at offsets 8 and 12, so a header shorter than 16 bytes has no room for
    // them and the bytes behind it would be overwritten.
    if (parts.HeaderSize >= 16) {
        qToLittleEndian<int32_t>(itemsAt, out.data() + headerAt + 8);
        qToLittleEndian<int32_t>(int32_t(out.size()) - itemsAt, out.data() + headerAt + 12);
    }
    out.append(EmptyListRecord(HistoryName));
    // The history above has no entries, so the reserve has its full 10005 places.
    if (parts.Reserve)
        out.append(QByteArray(4 * 10005, '\0'));
    out.append(parts.PlayLists);
    return out;
}

// An item entry: a fixed part of recordSize bytes (IDs -1, PublisherID and ComposerID given)
// and strings named after their position.
QByteArray Entry(const QString& path, int recordSize, int strings, int32_t publisher = 7, int32_t composer = 9)
{
    // Built with at least 149 bytes so that the offsets below exist even for a shorter record; the
    // resize afterwards cuts it, and 145 loses exactly the composer's four bytes.
    QByteArray fixed(std::max(recordSize, 149), '\0');
    fixed[4] = 1;
    // Eleven IDs from 81 to 121, and -1 means no value. With the two at 141 and 145 they make the
    // 13 dictionaries.
    for (int at = 81; at <= 121; at += 4)
        qToLittleEndian<int32_t>(-1, fixed.data() + at);
    qToLittleEndian<int32_t>(publisher, fixed.data() + 141);
    qToLittleEndian<int32_t>(composer, fixed.data() + 145);
    fixed.resize(recordSize);
    QByteArray out = fixed;
    PutString(out, path);
    // The path is string 0, so "строка 1" is the title and "строка 8" the track.
    for (int s = 1; s < strings; ++s)
        PutString(out, QStringLiteral("строка %1").arg(s));
    return out;
}

// Gives the in-place tests one catalogue file on disk and the steps around it: save it, open it
// for writing in place, read its bytes and load it again.
class CatalogueStream : public ::testing::Test
{
protected:
    // A member of the fixture, so the folder is removed after the catalogues local to a test have
    // let go of their file.
    QTemporaryDir Dir;
    QString FileName() const { return Dir.filePath(QStringLiteral("cat.dkb")); }

    // A failed ASSERT leaves just this helper and the test goes on. The file is closed on return,
    // so all bytes are written before anyone reads them.
    void SaveToFile(TKXDataBase& db)
    {
        QFile file(FileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(db.SaveToStream(file, FileName()), 0u);
    }

    // Reads through a handle of its own and so sees what has reached the file, not what the
    // catalogue holds. EXPECT is needed because ASSERT cannot be used in a function that returns a
    // value.
    QByteArray FileBytes() const
    {
        QFile file(FileName());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // Loads the file and holds it open for in-place writes, as the document does.
    void Open(TKXDataBase& db)
    {
        // The file is attached after the load, since in-place writes need the entry positions that
        // the load finds.
        Reread(db);
        db.SetSourceFile(FileName());
        ASSERT_EQ(db.SourceFile(), FileName());
    }

    void Reread(TKXDataBase& db)
    {
        // Lets go of a file held from before, so that replacing the contents cannot write into it.
        db.SetSourceFile(QString());
        QFile file(FileName());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        uint32_t version = 0;
        ASSERT_EQ(db.LoadFromStream(file, version, FileName()), 1u);
        // Sent by the caller once the load has succeeded; a failure returns at the ASSERT before
        // it.
        db.Notify(kxnLoaded);
    }
};

} // namespace

// --- the layout ---

TEST(CatalogueStreamLayout, EmptyCatalogueByteForByte)
{
    // Every byte is expected from the layout, except the creator text, which is copied from the
    // saved stream.
    TKXDataBase db;
    const QByteArray saved = Save(db);

    QByteArray expected = CatalogueStreamSignature();
    EXPECT_EQ(expected, QByteArray("Korvex v2.0 data base file"));
    QByteArray creator;
    {
        QBuffer probe(&const_cast<QByteArray&>(saved));
        probe.open(QIODevice::ReadOnly);
        // The signature has 26 characters, so the creator's count starts at 26 and its text at 30.
        probe.seek(26);
        const int32_t n = qFromLittleEndian<int32_t>(probe.read(4).constData());
        creator = saved.mid(26, 4 + n);
    }
    expected += creator;
    PutString(expected, QString()); // comment
    // The items would start right behind the header of 33 bytes and 13 empty dictionary blocks of
    // 20 bytes each, even though there are none.
    const int32_t itemsOffset = int32_t(expected.size()) + 33 + 13 * 20;
    for (int32_t v : {33, 12, itemsOffset, 0, 11, 0, 149, 0})
        PutInt32(expected, v);
    expected.append('\0');
    for (int i = 0; i < 13; ++i)
        expected += EmptyDictionaryBlock();
    expected += EmptyListRecord(HistoryName);
    expected += QByteArray(4 * 10005, '\0');
    PutInt32(expected, 0);
    // The parts are signature, creator, empty comment (6), header (33), dictionaries (13 × 20 =
    // 260), history (90), reserve (4 × 10005 = 40020) and play-list count (4). A wrong size is
    // reported here before the long byte comparison.
    EXPECT_EQ(saved.size(), 26 + creator.size() + 6 + 33 + 260 + 90 + 40020 + 4);
    EXPECT_EQ(saved, expected);
}

TEST(CatalogueStreamLayout, SmallCatalogueByteForByte)
{
    TKXDataBase db;
    db.DataBaseComment = QStringLiteral("Моя музыка");
    // Added in the wrong order, so that the order in the stream has to come from sorting by path.
    const TDBFieldID b = AddItem(db, QStringLiteral("C:\\Музыка\\b.mp3"));
    const TDBFieldID a = AddItem(db, QStringLiteral("C:\\Музыка\\a.mp3"));
    db.StoreListedValue(a, dkArtists, QStringLiteral("Кино"));
    a->SetStr(dsTitle, QStringLiteral("Группа крови"));
    a->SetStr(dsTrack, QStringLiteral("1"));
    a->BinData.Rate = 200;
    a->BinData.PlayCount = 7;
    a->BinData.Time = 285.5;
    // Four different bytes, the top bit set, show a wrong byte order or a sign error at once.
    a->BinData.DiscSN = 0xA1B2C3D4;
    a->BinData.DriveType = 5;
    a->SetCustMark(CustMarkSelection);
    db.PlayHistory()->Add(b, nullptr);
    const QByteArray saved = Save(db);

    // Signature, creator with its count, then the comment: 4 bytes of count, 2 of mark and 2 for
    // each character.
    const qsizetype headerAt = 26 + Int32At(saved, 26) + 4 + 4 + 2 * db.DataBaseComment.size() + 2;
    EXPECT_EQ(Int32At(saved, headerAt + 28), 2); // ItemCount
    const int32_t itemsOffset = Int32At(saved, headerAt + 8);
    const int32_t itemsLength = Int32At(saved, headerAt + 12);

    // The dictionaries: the artists' block holds one value with its eight empty extra strings.
    QByteArray blocks;
    for (int k = 0; k < 13; ++k) {
        if (k != dkArtists) {
            blocks += EmptyDictionaryBlock();
            continue;
        }
        QByteArray block;
        // The first number is a placeholder for the length, which is known only when the strings
        // are in place.
        for (int32_t v : {0, 12, 1, 1, 0, 0, 0, 1})
            PutInt32(block, v);
        PutString(block, QStringLiteral("Кино"));
        for (int s = 0; s < 8; ++s)
            PutString(block, QString());
        // 32 bytes of numbers, 14 for "Кино" and 8 × 6 = 48 for the empty strings give 94. The
        // closing zero comes after this and is not counted.
        qToLittleEndian<int32_t>(int32_t(block.size()), block.data());
        PutInt32(block, 0);
        blocks += block;
    }
    EXPECT_EQ(saved.mid(headerAt + 33, blocks.size()), blocks);
    EXPECT_EQ(itemsOffset, headerAt + 33 + blocks.size());

    // The first entry (a.mp3 sorts first): the fixed part as the record holds it.
    QByteArray fixed(149, '\0');
    fixed[4] = 1;                                       // Exist
    fixed[5] = char(CustMarkSelection);                 // marks as they stood
    fixed[8] = char(200);                               // Rate
    qToLittleEndian<uint16_t>(7, fixed.data() + 41);    // PlayCount
    qToLittleEndian<uint32_t>(0xA1B2C3D4, fixed.data() + 47);
    fixed[72] = 5;                                      // DriveType
    // The time is stored as the eight bytes of the double, so its bits are copied instead of its
    // value being converted.
    const double time = 285.5;
    uint64_t timeBits;
    std::memcpy(&timeBits, &time, 8);
    qToLittleEndian<uint64_t>(timeBits, fixed.data() + 55);
    // Offset 105 holds the artist, the first value of its dictionary and therefore ID 0; the other
    // IDs stay -1.
    for (int at = 81; at <= 121; at += 4)
        qToLittleEndian<int32_t>(at == 105 ? 0 : -1, fixed.data() + at);
    qToLittleEndian<int32_t>(-1, fixed.data() + 141);
    qToLittleEndian<int32_t>(-1, fixed.data() + 145);
    QByteArray entry = fixed;
    const QString strings[11] = {QStringLiteral("C:\\Музыка\\a.mp3"), QStringLiteral("Группа крови"),
                                 {}, {}, {}, {}, {}, {}, QStringLiteral("1"), {}, {}};
    for (const QString& s : strings)
        PutString(entry, s);
    EXPECT_EQ(saved.mid(itemsOffset, entry.size()), entry);
    // Saving notes in each item where its entry begins, and in-place writes later go to that
    // position.
    EXPECT_EQ(a->BinDataSeek, itemsOffset);
    EXPECT_EQ(b->BinDataSeek, itemsOffset + entry.size());
    // The entry starts with the item's position in the table, and b is second.
    EXPECT_EQ(Int32At(saved, b->BinDataSeek), 1); // AbsIndex

    // The history names b by its position; then the reserve and the empty play-list block.
    QByteArray tail = EmptyListRecord(HistoryName, 0, true); // the history changed
    // The record's last four bytes are its entry count, 0, which is replaced by a count of 1 and
    // the position 1.
    tail.chop(4);
    PutInt32(tail, 1);
    PutInt32(tail, 1);
    // One place fewer than the full reserve: entry and reserve together keep their length, so the
    // play lists start at the same place whatever the history holds.
    tail += QByteArray(4 * 10004, '\0');
    PutInt32(tail, 0);
    EXPECT_EQ(saved.mid(itemsOffset + itemsLength), tail);
}

// --- round trips ---

TEST(CatalogueStreamRoundTrip, EveryFieldWithCyrillicTextsAndPlayLists)
{
    TKXDataBase db;
    db.DataBaseComment = QStringLiteral("Коллекция ёжика");
    const TDBFieldID x = AddItem(db, QStringLiteral("D:\\Рок\\Кино\\Звезда по имени Солнце.flac"));
    const TDBFieldID y = AddItem(db, QStringLiteral("D:\\Рок\\Аквариум\\Город.mp3"));
    // Several values sit where a wrong type would show: 65535 fills 16 bits, the file size exceeds
    // a signed 32-bit number, and bit rate and gain are negative. The times are exact in binary.
    TDBFieldBinData& d = x->BinData;
    d.Mark = 0x81; d.Rate = 255; d.LastChangeListTime = 45000.25; d.LastPlayedTime = 45001.5;
    d.AddedTime = 44000.75; d.HotPoint = 45002.125; d.PlayCount = 65535; d.PlayListEntryCnt = 3;
    d.Rotation = 4; d.DiscSN = 0xFEEDBEEF; d.FileSize = 4000000000u; d.Time = 1234.5;
    d.BitRate = -5; d.SampleRate = 44100; d.AccessCount = 9; d.SkipCount = 11; d.TrackNo = 12;
    d.DriveType = 3; d.FileCreationTime = 43000.5; d.BPM = 128; d.Gain = -7; d.CUEShift = 61.25;
    x->SetState(KXStateHasPicture | KXStateBrokenLink);
    // The path is left out because the items are found again by it.
    const TDynString texts[] = {dsTitle, dsTrack, dsComment, dsURL, dsLirics, dsTrackList,
                                dsAdditional1, dsAdditional2, dsCopyright, dsCUESheet};
    for (TDynString s : texts)
        x->SetStr(s, QStringLiteral("Текст №%1 — ёЁ").arg(int(s)));
    for (int k = 0; k < dkCount; ++k)
        db.StoreListedValue(x, TKXDictionaryKind(k), QStringLiteral("Значение %1").arg(k));
    db.StoreListedValue(y, dkArtists, QStringLiteral("Аквариум"));
    // The extra texts hang on the dictionary value, so the IDs must exist first; d refers to the
    // record itself and sees the IDs stored above.
    db.Genres().SetGenreTree(d.GenreID, QStringLiteral("Rock;Russian rock;"));
    db.Artists().SetArtistStartDate(d.ArtistID, QStringLiteral("1982"));
    db.FullAlbumNames().SetAlbumLabel(d.FullAlbumNameID, QStringLiteral("Мелодия"));
    // Played in the order y, x, the reverse of the path order here, so a history sorted on the way
    // would be noticed.
    db.PlayHistory()->Add(y, nullptr);
    db.PlayHistory()->Add(x, nullptr);
    // The same item twice: a play list keeps repeated entries and their order.
    TCustomDBPlayList list(&db, idumDelete, nullptr, {x, y, x});
    list.SetName(QStringLiteral("\\Избранное\\Лучшее"));
    list.SetGroup(QStringLiteral("Группа"));
    list.SetComment(QStringLiteral("Для дороги"));
    list.SetImageIndex(7);
    db.PlayLists()->Add(list);
    const QByteArray saved = Save(db);

    TKXDataBase back;
    uint32_t version = 0;
    ASSERT_EQ(Load(back, saved, &version), 1u);
    EXPECT_EQ(version, 12u);
    EXPECT_EQ(back.DataBaseComment, db.DataBaseComment);
    ASSERT_EQ(back.Count(), 2);
    const TDBFieldID bx = back.FindFile(x->GetStr(dsFilePath));
    const TDBFieldID by = back.FindFile(y->GetStr(dsFilePath));
    ASSERT_TRUE(bx && by);
    // Comparing the encoded records covers all stored members at once, including the IDs, which
    // must come back with the same numbers.
    char before[149], after[149];
    EncodeFixedPart(*x, before);
    EncodeFixedPart(*bx, after);
    EXPECT_EQ(QByteArray(before, 149), QByteArray(after, 149));
    for (TDynString s : texts)
        EXPECT_EQ(bx->GetStr(s), x->GetStr(s)) << int(s);
    for (int k = 0; k < dkCount; ++k)
        EXPECT_EQ(back.ListedValue(bx, TKXDictionaryKind(k)), db.ListedValue(x, TKXDictionaryKind(k))) << k;
    EXPECT_EQ(back.ListedValue(by, dkArtists), QStringLiteral("Аквариум"));
    EXPECT_EQ(back.Genres().GetGenreTree(bx->BinData.GenreID), QStringLiteral("Rock;Russian rock;"));
    EXPECT_EQ(back.Artists().GetArtistSartDate(bx->BinData.ArtistID), QStringLiteral("1982"));
    EXPECT_EQ(back.FullAlbumNames().GetAlbumLabel(bx->BinData.FullAlbumNameID), QStringLiteral("Мелодия"));
    EXPECT_EQ(back.PlayHistory()->List, (TDBFieldIDList{by, bx}));
    ASSERT_EQ(back.PlayLists()->Count(), 1);
    const TCustomDBPlayList& read = *back.PlayLists()->GetItem(0);
    EXPECT_EQ(read.Name(), list.Name());
    EXPECT_EQ(read.Group(), list.Group());
    EXPECT_EQ(read.Comment(), list.Comment());
    EXPECT_EQ(read.ImageIndex(), 7);
    EXPECT_EQ(read.List, (TDBFieldIDList{bx, by, bx}));
    // Saved again, the stream is the same byte for byte.
    EXPECT_EQ(Save(back), saved);
}

// Every stored byte lands in its own member and comes back in its place, whole or from a
// fixed part shorter than ours (the rest keeps what the record held).
TEST(CatalogueStreamRoundTrip, FixedPartDecodesEveryByteInItsPlace)
{
    char stored[KXFixedPartSize];
    // 37 is odd, so no two positions less than 256 apart get the same byte and two swapped bytes
    // are noticed.
    for (int i = 0; i < KXFixedPartSize; ++i)
        stored[i] = char(i * 37 + 11);
    stored[4] = 1; // Exist: a flag, read back as 1
    // 60 ends inside the time, which takes bytes 55 to 62, so the shorter decode must join five
    // stored bytes to three held ones.
    for (const int size : {KXFixedPartSize, 60, 0}) {
        const TDBFieldID id = NewFieldRec(u"C:\\a.mp3");
        // Values other than 0 make it visible when bytes beyond the stored size are cleared
        // instead of kept.
        id->BinData.Time = 12.5;
        id->BinData.ComposerID = 7;
        char held[KXFixedPartSize];
        // Taken before decoding, since the expected tail is what the record held until then.
        EncodeFixedPart(*id, held);
        DecodeFixedPart(stored, size, *id);
        char back[KXFixedPartSize];
        EncodeFixedPart(*id, back);
        const QByteArray expected = QByteArray(stored, size) + QByteArray(held + size, KXFixedPartSize - size);
        EXPECT_EQ(QByteArray(back, KXFixedPartSize), expected) << size;
        // The record was made outside a catalogue, so the test has to free it.
        FreeFieldRec(id);
    }
}

TEST(CatalogueStreamRoundTrip, StoredPositionsAndMarksAreNotTrusted)
{
    TKXDataBase db;
    AddItem(db, QStringLiteral("C:\\a.mp3"));
    AddItem(db, QStringLiteral("C:\\b.mp3"));
    QByteArray saved = Save(db);
    // The saved stream shows no entry limits of its own; these positions were noted by the save
    // just above.
    const int32_t first = db.Items(0)->BinDataSeek, second = db.Items(1)->BinDataSeek;
    // The entry's first four bytes are its position. A loader that used -77 or 123456 as an index
    // would reach outside the table.
    qToLittleEndian<int32_t>(-77, saved.data() + first);
    qToLittleEndian<int32_t>(123456, saved.data() + second);
    saved[first + 5] = char(0xFF);

    TKXDataBase back;
    ASSERT_EQ(Load(back, saved), 1u);
    EXPECT_EQ(back.Items(0)->BinData.AbsIndex, 0);
    EXPECT_EQ(back.Items(1)->BinData.AbsIndex, 1);
    EXPECT_EQ(back.Items(0)->CustMark(), 0);
    // Loading has to note the entry positions as well, or a catalogue just read could not be
    // written in place.
    EXPECT_EQ(back.Items(0)->BinDataSeek, first);
}

TEST(CatalogueStreamRoundTrip, RelativePathsComeBackAbsoluteFromAnotherFolder)
{
    TKXDataBase db;
    db.RelativeFileNames = true;
    AddItem(db, QStringLiteral("D:\\Music\\a.mp3"));
    // On another drive no path relative to D: exists, so this one is stored in full and must not
    // change with the folder.
    AddItem(db, QStringLiteral("E:\\Other\\b.mp3"));
    TCustomDBPlayList list(&db, idumDelete, nullptr);
    list.SetM3UFileName(QStringLiteral("D:\\Music\\lists\\a.m3u"));
    db.PlayLists()->Add(list);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // The destination's folder is the base for the relative paths, and "D:\\Music\\a.mp3" shrinks
    // to "a.mp3".
    ASSERT_EQ(db.SaveToStream(buffer, QStringLiteral("D:\\Music\\cat.dkb")), 0u);
    const QByteArray saved = buffer.data();
    QByteArray name;
    PutString(name, QStringLiteral("a.mp3"));
    EXPECT_EQ(saved.mid(db.Items(0)->BinDataSeek + 149, name.size()), name);

    TKXDataBase back;
    // The same bytes opened from another folder: relative paths now start at F:\\Copy, for the
    // play list's M3U file too.
    ASSERT_EQ(Load(back, saved, nullptr, QStringLiteral("F:\\Copy\\cat.dkb")), 1u);
    EXPECT_TRUE(back.RelativeFileNames);
    EXPECT_TRUE(back.FindFile(QStringLiteral("F:\\Copy\\a.mp3")));
    EXPECT_TRUE(back.FindFile(QStringLiteral("E:\\Other\\b.mp3")));
    EXPECT_EQ(back.PlayLists()->GetItem(0)->M3UFileName(), QStringLiteral("F:\\Copy\\lists\\a.m3u"));
}

// --- other writers and older versions ---

namespace {

// Enough items for the entries to pass through the ring of parts several times on 4 threads,
// with a part left short at the end.
void AddManyItems(TKXDataBase& db)
{
    for (int i = 0; i < 45001; ++i) {
        const TDBFieldID id = AddItem(db, QStringLiteral("D:\\Музыка\\%1\\Песня %2.mp3").arg(i % 97).arg(i));
        // Titles of 0 to 12 letters make entries of different lengths, so no position can be
        // worked out from the item's number alone.
        id->SetStr(dsTitle, QString(i % 13, QChar(u'ж')));
        db.StoreListedValue(id, dkAlbums, QStringLiteral("Альбом %1").arg(i % 5000));
    }
}

// Copied out because the next save writes the items' positions anew; they mean something only
// after a save or a load.
std::vector<int32_t> EntryPositions(const TKXDataBase& db)
{
    std::vector<int32_t> positions;
    for (int i = 0; i < db.Count(); ++i)
        positions.push_back(db.Items(i)->BinDataSeek);
    return positions;
}

TEST(CatalogueStreamRoundTrip, ASaveOnSeveralThreadsIsTheSaveOfOne)
{
    TKXDataBase db;
    AddManyItems(db);
    // One thread gives the reference, which the save on four threads must match in bytes and in
    // positions.
    TKXTaskGroup::LimitMachineThreads(1);
    const QByteArray alone = Save(db);
    const std::vector<int32_t> alonePositions = EntryPositions(db);
    TKXTaskGroup::LimitMachineThreads(4);
    const QByteArray sideBySide = Save(db);
    // Removes the limit again, as it would otherwise stay in force for the tests that follow.
    TKXTaskGroup::LimitMachineThreads(0);
    // Compared inside EXPECT_TRUE, so a difference does not print two streams of several
    // megabytes.
    EXPECT_TRUE(sideBySide == alone);
    EXPECT_EQ(EntryPositions(db), alonePositions);
    // Every entry's position is where its path is stored, behind its fixed part.
    for (int i : {0, 2047, 2048, 30000, db.Count() - 1}) {
        // Reads the path straight from the bytes, so positions that are wrong in both saves alike
        // are found as well.
        const qsizetype path = alonePositions[size_t(i)] + KXFixedPartSize + 4 + 2; // the count and the mark first
        const QString stored = QString::fromUtf16(reinterpret_cast<const char16_t*>(alone.constData() + path),
                                                  db.Items(i)->FilePath().size());
        EXPECT_EQ(stored, db.Items(i)->FilePath()) << i;
    }
}

// Takes the first Room bytes, then refuses every write.
class TDeviceFilling : public QIODevice
{
public:
    // Opens itself, so a test can pass it to the save at once.
    explicit TDeviceFilling(qint64 room) : FRoom(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override
    {
        // A block that does not fit is refused whole, and FAt keeps the bytes taken so far.
        if (FAt + size > FRoom)
            return -1;
        // Counts bytes taken, not the place they go to: rewriting after a seek back uses up room
        // too.
        FAt += size;
        return size;
    }
    bool seek(qint64 position) override { return QIODevice::seek(position); }
    qint64 size() const override { return FAt; }

private:
    qint64 FRoom;
    qint64 FAt = 0;
};

} // namespace

TEST(CatalogueStreamDamage, AWriteFailingAmongTheBlocksOrEntriesFailsTheSaveOnEveryThreadCount)
{
    TKXDataBase db;
    AddManyItems(db);
    // A complete save first gives the size from which the places of failure are worked out.
    const qsizetype whole = Save(db).size();
    for (int threads : {1, 4}) {
        TKXTaskGroup::LimitMachineThreads(threads);
        // Within the dictionary blocks, and twice among the entries.
        for (qint64 room : {qint64(4096), whole / 3, 2 * whole / 3}) {
            // A new device for each run, because the room of the last one is used up.
            TDeviceFilling device(room);
            // With several threads the failure arises while other parts are still being prepared,
            // and it must reach the result all the same.
            EXPECT_NE(db.SaveToStream(device, QString()), 0u) << threads << " " << room;
        }
    }
    TKXTaskGroup::LimitMachineThreads(0);
}

TEST(CatalogueStreamVersions, OlderShapesAreRead)
{
    struct Case {
        const char* Name;
        int32_t Version, RecordSize, Strings;
        int Dictionaries;
        bool Reserve;
        // The entries store publisher 7 and composer 9; -1 is expected where the version has no
        // such dictionary or the record ends before the ID.
        int32_t Publisher, Composer; // expected
        QString Lirics, TrackList;   // expected of the first item
    };
    const QString s9 = QStringLiteral("строка 9"), s10 = QStringLiteral("строка 10");
    // A record of 145 bytes ends before the composer, and nine strings end before lyrics and track
    // list, so these come back empty. Longer records and a twelfth string are passed over.
    // Versions above 12 are read as the current shape.
    const Case cases[] = {
        // IDs into the dictionaries a version lacks name nothing: they are cleared.
        {"version 8, nine blocks", 8, 149, 11, 9, false, -1, -1, s9, s10},
        {"version 9, eleven blocks", 9, 149, 11, 11, false, -1, -1, s9, s10},
        {"version 11, no reserve", 11, 149, 11, 13, false, 7, 9, s9, s10},
        {"record size 145", 12, 145, 11, 13, true, 7, -1, s9, s10},
        {"record size 160", 12, 160, 11, 13, true, 7, 9, s9, s10},
        {"nine strings", 12, 149, 9, 13, true, 7, 9, {}, {}},
        {"twelve strings", 12, 149, 12, 13, true, 7, 9, s9, s10},
        {"a newer version", 14, 149, 11, 13, true, 7, 9, s9, s10},
        {"a version of 2^31", int32_t(0x80000000u), 149, 11, 13, true, 7, 9, s9, s10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TStreamParts parts;
        parts.Version = c.Version;
        parts.RecordSize = c.RecordSize;
        parts.StringsPerItem = c.Strings;
        parts.Dictionaries = c.Dictionaries;
        parts.Reserve = c.Reserve;
        parts.Entries = {Entry(QStringLiteral("C:\\a.mp3"), c.RecordSize, c.Strings),
                         Entry(QStringLiteral("C:\\b.mp3"), c.RecordSize, c.Strings)};
        TKXDataBase db;
        uint32_t version = 0;
        ASSERT_EQ(Load(db, Compose(parts), &version), 1u);
        // The version is reported as stored, not lowered to the newest one known.
        EXPECT_EQ(version, uint32_t(c.Version));
        ASSERT_EQ(db.Count(), 2);
        const TDBFieldID a = db.Items(0);
        EXPECT_EQ(a->GetStr(dsFilePath), QStringLiteral("C:\\a.mp3"));
        // The second path proves that the first entry's surplus or missing bytes were stepped over
        // by the right amount.
        EXPECT_EQ(db.Items(1)->GetStr(dsFilePath), QStringLiteral("C:\\b.mp3"));
        EXPECT_EQ(a->GetStr(dsTitle), QStringLiteral("строка 1"));
        EXPECT_EQ(a->GetStr(dsTrack), QStringLiteral("строка 8"));
        EXPECT_EQ(a->GetStr(dsLirics), c.Lirics);
        EXPECT_EQ(a->GetStr(dsTrackList), c.TrackList);
        EXPECT_EQ(a->BinData.PublisherID, c.Publisher);
        EXPECT_EQ(a->BinData.ComposerID, c.Composer);
        EXPECT_EQ(db.PlayHistory()->Count(), 0);
        EXPECT_EQ(db.PlayLists()->Count(), 0);
    }
}

TEST(CatalogueStreamVersions, ShortHeaderAndAnsiTexts)
{
    TStreamParts parts;
    parts.HeaderSize = 32; // no RelativeFileNames byte: it counts as 0
    // Asks for the path alone, since the next string has to be put in by hand in another encoding.
    QByteArray entry = Entry(QStringLiteral("C:\\a.mp3"), 149, 1);
    PutAnsi(entry, QByteArray("\xCF\xE5\xF1\xED\xFF")); // "Песня" in windows-1251
    // Nine empty strings bring the entry to the eleven that the header announces.
    for (int s = 2; s < 11; ++s)
        PutString(entry, QString());
    parts.Entries = {entry};
    TKXDataBase db;
    ASSERT_EQ(Load(db, Compose(parts), nullptr, QStringLiteral("C:\\cat.dkb")), 1u);
    EXPECT_FALSE(db.RelativeFileNames);
    EXPECT_EQ(db.Items(0)->GetStr(dsTitle), QStringLiteral("Песня"));
}

TEST(CatalogueStreamVersions, AnotherPathOrderIsSortedAndMarksTheCatalogueChanged)
{
    TStreamParts parts;
    // Written where "_" sorted after letters: our order puts b_.mp3 first.
    parts.Entries = {Entry(QStringLiteral("C:\\ba.mp3"), 149, 11), Entry(QStringLiteral("C:\\b_.mp3"), 149, 11)};
    QByteArray lists;
    PutInt32(lists, 1);
    // Position 0 is ba.mp3 and 1 is b_.mp3, as the stream stores them.
    lists += EmptyListRecord(QStringLiteral("Список"), 2); // positions 0, 1 in stored order
    parts.PlayLists = lists;
    TKXDataBase db;
    ASSERT_EQ(Load(db, Compose(parts)), 1u);
    db.Notify(kxnLoaded);
    // The file no longer has the order of the table, so positions in it are wrong until the next
    // full save.
    EXPECT_TRUE(db.DataIsChanged());
    EXPECT_EQ(db.Items(0)->GetStr(dsFilePath), QStringLiteral("C:\\b_.mp3"));
    EXPECT_EQ(db.AbsIndex(db.Items(0)), 0);
    // The list must still begin with ba.mp3. Positions looked up in the sorted table would turn
    // the two entries round.
    const TDBFieldIDList& entries = db.PlayLists()->GetItem(0)->List;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->GetStr(dsFilePath), QStringLiteral("C:\\ba.mp3"));
    EXPECT_EQ(entries[1]->GetStr(dsFilePath), QStringLiteral("C:\\b_.mp3"));
}

TEST(CatalogueStreamVersions, AHugeVersionIsTheNewestNotANegativeOne)
{
    TKXDataBase source;
    const TDBFieldID a = AddItem(source, QStringLiteral("C:\\a.mp3"));
    source.SetPublisher(a, QStringLiteral("Мелодия"));
    source.SetComposer(a, QStringLiteral("Чайковский"));
    TCustomDBPlayList list(&source, idumDelete, nullptr, {a});
    list.SetName(QStringLiteral("Классика"));
    source.PlayLists()->Add(list);
    QByteArray saved = Save(source);
    // The comment is empty here and takes 6 bytes, so the header follows the creator by that much.
    const qsizetype headerAt = 26 + Int32At(saved, 26) + 4 + 6;
    // Read as signed numbers these are -2147483648 and -1, lower than any real version, and
    // publishers, composers and reserve would be taken for absent.
    for (uint32_t stored : {0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(stored);
        // The version is the header's second number; each pass overwrites the one set before.
        qToLittleEndian<uint32_t>(stored, saved.data() + headerAt + 4);
        TKXDataBase db;
        uint32_t version = 0;
        ASSERT_EQ(Load(db, saved, &version), 1u);
        EXPECT_EQ(version, stored);
        EXPECT_EQ(db.Publisher(db.Items(0)), QStringLiteral("Мелодия"));
        EXPECT_EQ(db.Composer(db.Items(0)), QStringLiteral("Чайковский"));
        ASSERT_EQ(db.PlayLists()->Count(), 1);
        EXPECT_EQ(db.PlayLists()->GetItem(0)->Name(), QStringLiteral("Классика"));
    }
}

TEST(CatalogueStreamVersions, IDsIntoMissingDictionariesNeverNameANewValue)
{
    TStreamParts parts;
    parts.Version = 9; // no publishers, no composers
    parts.Dictionaries = 11;
    parts.Reserve = false;
    // ID 0 stands in for both fields, the very number the next new publisher and composer will
    // get.
    parts.Entries = {Entry(QStringLiteral("C:\\a.mp3"), 149, 11, 0, 0)};
    TKXDataBase db;
    ASSERT_EQ(Load(db, Compose(parts)), 1u);
    const TDBFieldID old = db.Items(0);
    const TDBFieldID fresh = AddItem(db, QStringLiteral("C:\\b.mp3"));
    db.SetPublisher(fresh, QStringLiteral("Мелодия")); // the first publisher gets ID 0
    db.SetComposer(fresh, QStringLiteral("Глинка"));
    // Saved and loaded again because a stale 0 would by then name a real value: the old item would
    // show "Мелодия".
    TKXDataBase back;
    ASSERT_EQ(Load(back, Save(db)), 1u);
    EXPECT_EQ(back.Publisher(back.FindFile(old->GetStr(dsFilePath))), QString());
    EXPECT_EQ(back.Composer(back.FindFile(old->GetStr(dsFilePath))), QString());
    EXPECT_EQ(back.Publisher(back.FindFile(QStringLiteral("C:\\b.mp3"))), QStringLiteral("Мелодия"));
}

TEST(CatalogueStreamVersions, ThePlayListCountAtTheEnd)
{
    // Loaded is 1 where the stream must load; otherwise it is the lowest result that counts as a
    // failure.
    struct Case { const char* Name; QByteArray Block; uint32_t Loaded; };
    const Case cases[] = {
        {"no bytes: no play lists", QByteArray(), 1},
        {"a count of 0", QByteArray(4, '\0'), 1},
        {"one byte of a count", QByteArray(1, '\0'), 2},
        {"three bytes of a count", QByteArray(3, '\0'), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TStreamParts parts;
        parts.Entries = {Entry(QStringLiteral("C:\\a.mp3"), 149, 11)};
        parts.PlayLists = c.Block;
        TKXDataBase db;
        const uint32_t result = Load(db, Compose(parts));
        if (c.Loaded == 1) {
            EXPECT_EQ(result, 1u);
            EXPECT_EQ(db.Count(), 1);
        } else {
            EXPECT_GE(result, c.Loaded);
            // The item had been readable before the broken count, yet a failed load must not leave
            // half a catalogue.
            EXPECT_EQ(db.Count(), 0);
        }
        EXPECT_EQ(db.PlayLists()->Count(), 0);
    }
}

// --- damaged streams ---

TEST(CatalogueStreamDamage, WrongSignatureReadsNothing)
{
    TKXDataBase source;
    AddItem(source, QStringLiteral("C:\\a.mp3"));
    QByteArray saved = Save(source);
    // Changes one byte within the 26 of the signature and leaves the rest of the stream intact.
    saved[10] = 'X';
    TKXDataBase db;
    // The old contents must go even though nothing is read in their place.
    AddItem(db, QStringLiteral("C:\\old.mp3"));
    EXPECT_EQ(Load(db, saved), 0u);
    EXPECT_EQ(db.Count(), 0);
    EXPECT_FALSE(db.DataIsChanged());
}

TEST(CatalogueStreamDamage, EveryTruncationFailsAndLeavesNothing)
{
    TKXDataBase source;
    const TDBFieldID a = AddItem(source, QStringLiteral("C:\\Музыка\\a.mp3"));
    source.StoreListedValue(a, dkGenres, QStringLiteral("Рок"));
    a->SetStr(dsTitle, QStringLiteral("Песня"));
    source.PlayHistory()->Add(a, nullptr);
    // One entry in each part, dictionary, items, history and play lists, so that a cut can fall
    // inside any of them.
    TCustomDBPlayList list(&source, idumDelete, nullptr, {a});
    source.PlayLists()->Add(list);
    const QByteArray saved = Save(source);
    const qsizetype reserveAt = a->BinDataSeek + 200;
    // The last record is an unnamed list with one entry; in front of it stand the four bytes of
    // the play-list count.
    const qsizetype listsAt = saved.size() - 4 - EmptyListRecord(QString(), 1).size();
    // Starts behind the signature, so the result must be above 1 and not 0. Cuts go byte by byte
    // up to 200 bytes past the start of the entry and again near the end; in between, mostly zero
    // reserve of about 40000 bytes, they jump 997.
    for (qsizetype cut = 26; cut < saved.size(); cut += cut < reserveAt || cut > saved.size() - 200 ? 1 : 997) {
        if (cut == listsAt)
            continue; // a stream that ends before its play lists holds none (above)
        TKXDataBase db;
        const uint32_t result = Load(db, saved.left(cut));
        // ASSERT ends the run at the first wrong cut, as the following ones would mostly repeat
        // the same failure.
        ASSERT_GT(result, 1u) << cut;
        ASSERT_EQ(db.Count(), 0) << cut;
        ASSERT_EQ(db.PlayLists()->Count(), 0) << cut;
        ASSERT_EQ(db.PlayHistory()->Count(), 0) << cut;
        ASSERT_FALSE(db.DataIsChanged()) << cut;
    }
}

TEST(CatalogueStreamDamage, HugeAndNegativeCountsAllocateNothing)
{
    TKXDataBase source;
    AddItem(source, QStringLiteral("C:\\a.mp3"));
    const QByteArray saved = Save(source);
    const qsizetype headerAt = 26 + Int32At(saved, 26) + 4 + 6;
    const int32_t itemsOffset = Int32At(saved, headerAt + 8);
    struct Case { const char* Name; qsizetype At; int32_t Value; };
    // Each case damages one number at its place in the header, the first dictionary block or the
    // first entry. Negative values matter as much as huge ones: turned into an unsigned size they
    // become huge.
    const Case cases[] = {
        {"header size", headerAt, 0x7FFFFFFF},
        {"header size below 4", headerAt, 2},
        {"items offset", headerAt + 8, 0x7FFFFFF0},
        {"strings per item", headerAt + 16, 0x7FFFFFFF},
        {"strings per item negative", headerAt + 16, -3},
        {"record size", headerAt + 24, 0x7FFFFFFF},
        {"record size negative", headerAt + 24, -1},
        {"item count", headerAt + 28, 0x7FFFFFFF},
        {"item count negative", headerAt + 28, -5},
        {"dictionary count", headerAt + 33 + 8, 0x10000000},
        {"path length", itemsOffset + 149, 0x7FFFFFF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh copy for each case, so that the damage does not add up.
        QByteArray damaged = saved;
        qToLittleEndian<int32_t>(c.Value, damaged.data() + c.At);
        TKXDataBase db;
        EXPECT_GT(Load(db, damaged), 1u);
        EXPECT_EQ(db.Count(), 0);
    }
    // Counts and sizes that are large together: their product exceeds every integer type.
    QByteArray damaged = saved;
    // Three factors near 2^31 multiply to about 2^93, so a size check that multiplies first would
    // wrap round and could pass.
    for (qsizetype at : {headerAt + 16, headerAt + 24, headerAt + 28})
        qToLittleEndian<int32_t>(0x7FFFFFF0, damaged.data() + at);
    TKXDataBase db;
    EXPECT_GT(Load(db, damaged), 1u);
    EXPECT_EQ(db.Count(), 0);
}

TEST(CatalogueStreamDamage, FailedSaveIsReportedAndChangesNothing)
{
    TKXDataBase db;
    AddItem(db, QStringLiteral("C:\\a.mp3"));
    // Puts the catalogue into the changed state, without which the last check would prove nothing.
    db.Notify(kxnItemsAppended);
    ASSERT_TRUE(db.DataIsChanged());
    QByteArray data;
    QBuffer readOnly(&data);
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_NE(db.SaveToStream(readOnly, QString()), 0u);
    // The change is in no file yet, so a failed save must not clear the mark that says so.
    EXPECT_TRUE(db.DataIsChanged());
}

// --- in-place writes ---

TEST_F(CatalogueStream, FixedFieldChangeIsWrittenInPlaceAndATextChangeIsNot)
{
    {
        // This block ends the first catalogue before the second one opens the file.
        TKXDataBase db;
        AddItem(db, QStringLiteral("C:\\a.mp3"));
        AddItem(db, QStringLiteral("C:\\b.mp3"));
        SaveToFile(db);
    }
    TKXDataBase db;
    Open(db);
    const TDBFieldID b = db.Items(1);
    const QByteArray before = FileBytes();
    db.SetRate(b, 150);
    // The file already holds the new rating, so there is nothing left to save.
    EXPECT_FALSE(db.DataIsChanged());
    const QByteArray after = FileBytes();
    ASSERT_EQ(after.size(), before.size());
    char expected[149];
    EncodeFixedPart(*b, expected);
    EXPECT_EQ(after.mid(b->BinDataSeek, 149), QByteArray(expected, 149));
    // Besides the 149 bytes of this item's fixed part nothing may move or change, in front of it
    // or behind.
    EXPECT_EQ(after.left(b->BinDataSeek), before.left(b->BinDataSeek));
    EXPECT_EQ(after.mid(b->BinDataSeek + 149), before.mid(b->BinDataSeek + 149));

    // A longer title would push all later entries back, so it waits for a full save and marks the
    // catalogue as changed.
    db.SetTitle(b, QStringLiteral("Новое название"));
    EXPECT_TRUE(db.DataIsChanged());
    EXPECT_EQ(FileBytes(), after);
    // Until the next full save nothing more goes into the file.
    db.SetRate(b, 10);
    EXPECT_EQ(FileBytes(), after);

    TKXDataBase reread;
    Reread(reread);
    // 150 was written in place; the later 10 exists in memory alone.
    EXPECT_EQ(reread.Rate(reread.Items(1)), 150);
}

TEST_F(CatalogueStream, PlayHistoryIsRewrittenWhereItStands)
{
    {
        TKXDataBase db;
        AddItem(db, QStringLiteral("C:\\a.mp3"));
        AddItem(db, QStringLiteral("C:\\b.mp3"));
        // Filled directly, past the methods that would shorten the list, to reach exactly 10000
        // entries.
        for (int i = 0; i < 10000; ++i)
            db.PlayHistory()->List.push_back(db.Items(i % 2));
        SaveToFile(db);
    }
    const qint64 size = FileBytes().size();
    TKXDataBase db;
    Open(db);
    ASSERT_EQ(db.PlayHistory()->Count(), 10000);
    db.AddToPlayHistory(db.Items(1)); // the 10001st
    // The 10001st entry makes the oldest 100 go: 10000 + 1 - 100 = 9901.
    EXPECT_EQ(db.PlayHistory()->Count(), 9901);
    EXPECT_FALSE(db.DataIsChanged());
    // The history gives its freed places to the reserve, so the file keeps its length and the play
    // lists their place.
    EXPECT_EQ(FileBytes().size(), size);
    db.AddToPlayHistory(db.Items(0));

    TKXDataBase reread;
    Reread(reread);
    ASSERT_EQ(reread.PlayHistory()->Count(), 9902);
    EXPECT_EQ(reread.PlayHistory()->List.back(), reread.Items(0));
    // The entry added first after the cut is at index 9900 and the second at 9901, so both writes
    // reached the file in order.
    EXPECT_EQ(reread.PlayHistory()->List[9900], reread.Items(1));
}

TEST_F(CatalogueStream, StructuralChangesBlockInPlaceWritesUntilTheNextSave)
{
    {
        TKXDataBase db;
        AddItem(db, QStringLiteral("C:\\b.mp3"));
        SaveToFile(db);
    }
    TKXDataBase db;
    Open(db);
    const QByteArray before = FileBytes();
    AddItem(db, QStringLiteral("C:\\a.mp3")); // moves b to position 1
    // The file still names b as position 0, so writing position 1 there would point to an item it
    // does not have.
    db.AddToPlayHistory(db.Items(1));
    EXPECT_TRUE(db.DataIsChanged());
    db.SetRate(db.Items(1), 99);
    EXPECT_EQ(FileBytes(), before);

    // A full save allows them again.
    db.SetSourceFile(QString());
    // The file is released before this and attached again afterwards, because the save empties and
    // rewrites it through another handle.
    SaveToFile(db);
    db.SetSourceFile(FileName());
    EXPECT_FALSE(db.DataIsChanged());
    db.AddToPlayHistory(db.Items(0));
    EXPECT_FALSE(db.DataIsChanged());
    TKXDataBase reread;
    Reread(reread);
    // One entry waited in memory for the full save and the other was written in place after it.
    EXPECT_EQ(reread.PlayHistory()->Count(), 2);
    EXPECT_EQ(reread.Rate(reread.Items(1)), 99);
}

TEST_F(CatalogueStream, OlderFilesAndFilesOfAnotherShapeAreNotWrittenInPlace)
{
    struct Case { const char* Name; int32_t Version, RecordSize, Strings; };
    const Case cases[] = {{"version 11", 11, 149, 11},
                          {"record size 160", 12, 160, 11},
                          {"record size 145", 12, 145, 11},
                          {"twelve strings", 12, 149, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TStreamParts parts;
        parts.Version = c.Version;
        // Version 11 has no reserve behind the history, so there is no room to rewrite it in.
        parts.Reserve = c.Version > 11;
        parts.RecordSize = c.RecordSize;
        parts.StringsPerItem = c.Strings;
        parts.Entries = {Entry(QStringLiteral("C:\\a.mp3"), c.RecordSize, c.Strings),
                         Entry(QStringLiteral("C:\\b.mp3"), c.RecordSize, c.Strings)};
        {
            QFile file(FileName());
            // Each case replaces the file of the one before; the block closes it before it is
            // opened as a catalogue.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(Compose(parts));
        }
        TKXDataBase db;
        Open(db);
        const QByteArray before = FileBytes();
        db.SetRate(db.Items(0), 200);
        db.AddToPlayHistory(db.Items(1));
        // What cannot go into the file has to be marked as unsaved, or it would be lost without
        // notice.
        EXPECT_TRUE(db.DataIsChanged());
        EXPECT_EQ(FileBytes(), before);
    }
}

TEST_F(CatalogueStream, InPlaceWritesStopWhenAnotherProcessChangedTheFile)
{
    const QString moved = Dir.filePath(QStringLiteral("moved.dkb"));
    // A missing file gives an empty array, so after a rename the comparison also shows that
    // nothing was written under the old name.
    const auto bytesOf = [](const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Renamed leaves no file under the name, Replaced leaves another file with the same bytes, and
    // Rewritten keeps the file but lengthens it. Comparing contents would miss the second.
    enum TWay { Renamed, Replaced, Rewritten };
    for (TWay way : {Renamed, Replaced, Rewritten}) {
        SCOPED_TRACE(int(way));
        // QFile::rename does not overwrite, so a file left by an earlier pass would make it fail.
        QFile::remove(moved);
        {
            TKXDataBase db;
            AddItem(db, QStringLiteral("C:\\a.mp3"));
            SaveToFile(db);
        }
        TKXDataBase db;
        Open(db);
        db.SetRate(db.Items(0), 10); // written in place while the file is ours
        // Shows that in-place writing worked until now; otherwise the unchanged files below would
        // prove nothing.
        ASSERT_FALSE(db.DataIsChanged());
        if (way == Rewritten) {
            QFile file(FileName());
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write("tail");
        } else {
            ASSERT_TRUE(QFile::rename(FileName(), moved));
            if (way == Replaced)
                ASSERT_TRUE(QFile::copy(moved, FileName()));
        }
        // Taken after the outside change and before the catalogue's own, so any byte it still
        // writes shows up under either name.
        const QByteArray named = bytesOf(FileName()), renamed = bytesOf(moved);
        db.SetRate(db.Items(0), 200);
        db.AddToPlayHistory(db.Items(0));
        EXPECT_TRUE(db.DataIsChanged());
        EXPECT_EQ(bytesOf(FileName()), named);
        EXPECT_EQ(bytesOf(moved), renamed);
    }
}
