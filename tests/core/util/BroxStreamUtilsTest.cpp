/*
 * Checks the binary stream formats byte by byte: counted strings with a UTF-16 mark, strings
 * behind a tag, sized buffers and named blocks. Written collects what a writer produces, and
 * RecordingDevice feeds bytes to the readers as a file or as a pipe. Reader tests compare the
 * value, the number of bytes consumed and the bytes left over, because the next item in a stream
 * can be read only if the position is right. Damaged input must neither raise nor cause large
 * allocations.
 */
#include "util/BroxStreamUtils.h"

#include "platform/AnsiCodePage.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// A read-only device over fixed bytes that can pose as a pipe (sequential, no size) and keeps
// the largest read it was asked for, which is what a reader allocates for.
class RecordingDevice : public QIODevice
{
public:
    RecordingDevice(const QByteArray& data, bool sequential, qint64 piece = 1 << 30)
        : FData(data), FSequential(sequential), FPiece(piece)
    {
        // Without Unbuffered, QIODevice would fill a buffer of its own, and FLargest would show
        // the size of that instead of the reader's request.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return FSequential; }
    // QIODevice has no meaningful size for a sequential device, so a reader in pipe mode cannot
    // check a count against it.
    qint64 size() const override { return FSequential ? 0 : FData.size(); }
    qint64 LargestRequest() const { return FLargest; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        FLargest = std::max(FLargest, maxSize);
        // The base class does not track a position for sequential devices, so pipe mode keeps its
        // own offset in FAt.
        const qint64 at = FSequential ? FAt : pos();
        const qint64 n = std::min<qint64>({maxSize, FData.size() - at, FPiece});
        // At the end of the data this gives 0 bytes and also keeps a negative length from reaching
        // memcpy.
        if (n <= 0)
            return 0;
        std::memcpy(data, FData.constData() + at, size_t(n));
        if (FSequential)
            FAt += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray FData;
    bool FSequential;
    qint64 FPiece; // the most one read hands over, as a pipe does
    qint64 FAt = 0;
    qint64 FLargest = 0;
};

// The values are int because bytes such as 0xFF would be a narrowing error in a braced list where
// char is signed.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

QByteArray Written(const std::function<void(QIODevice&)>& write)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    // The QByteArray is returned by value, so it outlives the local buffer.
    return buffer.data();
}

} // namespace

TEST(StreamString, IsWrittenWithCountAndMarkAndReadBack)
{
    // The lone half is not valid Unicode, yet it must come back unchanged: the text is stored as
    // raw UTF-16 units, with no conversion that could replace it.
    const QString surrogates = QString(QChar(0xD83C)) + QChar(0xDFB5) + QChar(0xDC00); // pair, then a lone low half
    // The count covers the two mark bytes but not itself. "abc" takes 6 bytes, so the count is 8
    // and the functions report 12 bytes in all.
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QString(), Bytes({2, 0, 0, 0, 0xFF, 0xFE})},
        {QStringLiteral("abc"), Bytes({8, 0, 0, 0, 0xFF, 0xFE, 'a', 0, 'b', 0, 'c', 0})},
        {QStringLiteral("Ё"), Bytes({4, 0, 0, 0, 0xFF, 0xFE, 0x01, 0x04})},
        {surrogates, Bytes({8, 0, 0, 0, 0xFF, 0xFE, 0x3C, 0xD8, 0xB5, 0xDF, 0x00, 0xDC})},
    };
    for (const auto& c : cases) {
        int32_t written = 0;
        EXPECT_EQ(Written([&](QIODevice& d) { written = WriteStreamString(c.text, d); }), c.bytes);
        EXPECT_EQ(written, c.bytes.size());

        QBuffer in;
        in.setData(c.bytes);
        in.open(QIODevice::ReadOnly);
        // Starting from "old" shows that reading an empty string really assigns it.
        QString text = QStringLiteral("old");
        EXPECT_EQ(ReadStreamString(text, in), c.bytes.size());
        EXPECT_EQ(text, c.text);
    }
}

TEST(StreamString, ReaderHandlesAnsiOddAndDamagedItemsOnFilesAndPipes)
{
    // Without the FF FE mark the bytes are ANSI text. An odd last byte is consumed but not
    // decoded: count 5 holds the mark, "A" and one spare byte, so 9 bytes go and "A" remains. A
    // count beyond the end consumes everything and gives empty text, while a negative count stops
    // right after its own 4 bytes.
    const struct {
        const char* what;
        QByteArray bytes;
        QString text;
        int32_t consumed;
    } cases[] = {
        {"no mark: ANSI text", Bytes({3, 0, 0, 0, 'A', 'B', 'C'}), QStringLiteral("ABC"), 7},
        {"ANSI is the Cyrillic code page", Bytes({2, 0, 0, 0, 0xCF, 0xF0}), QStringLiteral("Пр"), 6},
        {"count 0", Bytes({0, 0, 0, 0, 'x'}), QString(), 4},
        {"count 1 is ANSI", Bytes({1, 0, 0, 0, 0xC0}), QStringLiteral("А"), 5},
        {"big-endian mark is ANSI", Bytes({4, 0, 0, 0, 0xFE, 0xFF, 'A', 'B'}),
         AnsiCodePage::ToUnicode(QByteArray("\xFE\xFF" "AB")), 8},
        {"odd last byte dropped", Bytes({5, 0, 0, 0, 0xFF, 0xFE, 'A', 0, 'B'}), QStringLiteral("A"), 9},
        {"negative count", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'x'}), QString(), 4},
        {"ends inside the count", Bytes({2, 0}), QString(), 2},
        {"count beyond the end", Bytes({16, 0, 0, 0, 0xFF, 0xFE, 'A', 0}), QString(), 8},
        {"huge count", Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFE}), QString(), 6},
    };
    for (const bool sequential : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (sequential ? " (pipe)" : " (file)"));
            RecordingDevice in(c.bytes, sequential);
            QString text = QStringLiteral("old");
            EXPECT_EQ(ReadStreamString(text, in), c.consumed);
            EXPECT_EQ(text, c.text);
            // What remains must start exactly where the reported count says.
            EXPECT_EQ(in.readAll(), c.bytes.mid(c.consumed));
        }
    }
}

TEST(StreamString, DamagedCountNeverAllocatesMoreThanTheDeviceHolds)
{
    // The count claims 0x7FFFFFFF bytes, while about 200 KB follow. Trusting it would mean asking
    // for 2 GB at once.
    QByteArray bytes = Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFE});
    bytes.append(QByteArray(200 * 1024, 'a'));
    for (const bool sequential : {false, true}) {
        RecordingDevice in(bytes, sequential);
        QString text;
        EXPECT_EQ(ReadStreamString(text, in), bytes.size());
        EXPECT_TRUE(text.isEmpty());
        // A file is checked against its size before anything is read; a pipe is read in chunks.
        EXPECT_LE(in.LargestRequest(), sequential ? 64 * 1024 : 4);
    }
}

TEST(StreamString, LongTextArrivesWholeThroughChunksAndPieces)
{
    // The text takes 200000 bytes, more than one 64 KB chunk. Pieces of 3 bytes also cut through
    // the middle of UTF-16 units, so decoding has to wait until the bytes are joined.
    const QString text(100000, QChar(0x0416));
    const QByteArray bytes = Written([&](QIODevice& d) { WriteStreamString(text, d); });
    for (const qint64 piece : {qint64(1) << 30, qint64(3)}) {
        RecordingDevice in(bytes, true, piece);
        QString read;
        EXPECT_EQ(ReadStreamString(read, in), bytes.size());
        EXPECT_EQ(read, text);
    }
}

TEST(StreamString, RefusingDeviceShowsInTheCountWithoutRaising)
{
    QBuffer readOnly;
    // QBuffer refuses writes in this mode, so both writers report 0 bytes.
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_EQ(WriteStreamString(QStringLiteral("abc"), readOnly), 0);
    EXPECT_EQ(WriteSizedBuffer("ab", 2, readOnly), 0);
}

TEST(TaggedString, IsTagBytesThenStreamString)
{
    int32_t result = 0;
    const QByteArray bytes = Written([&](QIODevice& d) { result = WriteTaggedString(QStringLiteral("x"), d, "Fav"); });
    EXPECT_EQ(bytes, Bytes({'F', 'a', 'v', 4, 0, 0, 0, 0xFF, 0xFE, 'x', 0}));
    // The writer's result leaves out the tag: 4 bytes of count and 4 of mark and text. The
    // reader's result below does include it, giving 11 for the same bytes.
    EXPECT_EQ(result, 8);

    // A tag that does not match is not put back, so 3 bytes are gone and the caller's default
    // stands. A damaged value keeps the default as well, where ReadStreamString alone would have
    // emptied the text.
    const struct {
        const char* what;
        QByteArray bytes;
        QString value;
        int32_t consumed;
    } cases[] = {
        {"tag matches", bytes, QStringLiteral("x"), 11},
        {"other tag: only the tag's length is consumed", Bytes({'F', 'a', 'w', 2, 0, 0, 0, 0xFF, 0xFE}),
         QStringLiteral("default"), 3},
        {"tag compares with case", Bytes({'f', 'a', 'v', 2, 0, 0, 0, 0xFF, 0xFE}), QStringLiteral("default"), 3},
        {"stream ends inside the tag", Bytes({'F', 'a'}), QStringLiteral("default"), 2},
        {"damaged value keeps the default", Bytes({'F', 'a', 'v', 9, 0, 0, 0, 0xFF, 0xFE}),
         QStringLiteral("default"), 9},
    };
    for (const bool sequential : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            RecordingDevice in(c.bytes, sequential);
            QString value = QStringLiteral("default");
            EXPECT_EQ(ReadTaggedString(value, in, "Fav"), c.consumed);
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(in.readAll(), c.bytes.mid(c.consumed));
        }
    }
}

TEST(SizedBuffer, IsCountThenBytes)
{
    // Two 32-bit values make a count of 8; the result 12 includes the count field.
    const int32_t values[] = {1, -2};
    int32_t result = 0;
    const QByteArray bytes =
        Written([&](QIODevice& d) { result = WriteSizedBuffer(values, sizeof values, d); });
    EXPECT_EQ(bytes, Bytes({8, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(result, 12);
}

TEST(NamedBlock, IsWrittenWholeWhereverTheBlockStands)
{
    QBuffer block;
    block.open(QIODevice::ReadWrite);
    block.write("xyz");
    // The block is left in the middle on purpose: the writer must take it from its start, not from
    // the current position.
    block.seek(1);
    EXPECT_EQ(Written([&](QIODevice& d) { WriteNamedBlock(d, block, "CM"); }),
              Bytes({'C', 'M', 3, 0, 0, 0, 'x', 'y', 'z'}));

    // This buffer is never opened, and the writer must still produce a valid block of size 0.
    QBuffer empty;
    EXPECT_EQ(Written([&](QIODevice& d) { WriteNamedBlock(d, empty, "CM"); }), Bytes({'C', 'M', 0, 0, 0, 0}));
}

TEST(NamedBlock, ReaderFindsSkipsOrRejectsTheBlock)
{
    // There are three outcomes. If the name does not match, the block keeps "old" and the stream
    // does not move, so the caller can try another name. If the block is whole, it replaces the
    // contents. If the name matches but the size is damaged, the block is emptied, the rest of the
    // stream is consumed and the result is false; this includes a negative size, unlike the
    // negative count of a string.
    const struct {
        const char* what;
        QByteArray bytes;
        bool found;
        QByteArray contents; // what the block holds afterwards
        qint64 consumed;
    } cases[] = {
        {"present", Bytes({'C', 'M', 3, 0, 0, 0, 'x', 'y', 'z', '!'}), true, "xyz", 9},
        {"present and empty", Bytes({'C', 'M', 0, 0, 0, 0}), true, "", 6},
        {"other name: nothing consumed", Bytes({'A', 'd', 3, 0, 0, 0}), false, "old", 0},
        {"stream ends inside the name", Bytes({'C'}), false, "old", 0},
        {"ends inside the size", Bytes({'C', 'M', 3, 0}), false, "", 4},
        {"size beyond the end", Bytes({'C', 'M', 9, 0, 0, 0, 'x'}), false, "", 7},
        {"negative size", Bytes({'C', 'M', 0xFE, 0xFF, 0xFF, 0xFF, 'x', 'y'}), false, "", 8},
    };
    // A pipe may hand its bytes over one at a time.
    for (const qint64 piece : {qint64(0), qint64(1) << 30, qint64(1)}) {
        for (const auto& c : cases) {
            const bool sequential = piece != 0;
            SCOPED_TRACE(std::string(c.what) + (sequential ? " (pipe)" : " (file)"));
            RecordingDevice in(c.bytes, sequential, sequential ? piece : 1 << 30);
            QBuffer block;
            block.setData("old");
            block.open(QIODevice::ReadWrite);
            // Moving off the start makes the later check of position 0 meaningful: the reader has
            // to rewind any block it has changed.
            block.seek(2);
            EXPECT_EQ(ReadNamedBlock(in, block, "CM"), c.found);
            EXPECT_EQ(block.data(), c.contents);
            if (c.contents != "old") {
                EXPECT_EQ(block.pos(), 0);
            }
            EXPECT_EQ(in.readAll(), c.bytes.mid(c.consumed));
        }
    }
}
