// Reads through a handle that keeps the head and the tail of the file: every piece, wherever
// it falls against the kept parts, gives the file's own bytes, copied or seen in place.
#include "FileHandle.h"
#include "FileHelpers.h"
#include "PackedFileName.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

QByteArray PatternBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 251) & 0xFF);
    return bytes;
}

QString WriteFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("файл.bin"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

TEST(FileHandle, PiecesAroundTheKeptHeadAndTailReadTheFilesBytes)
{
    QTemporaryDir dir;
    for (const qsizetype size : {qsizetype(0), qsizetype(100), qsizetype(5000), qsizetype(200000)}) {
        SCOPED_TRACE(size);
        const QByteArray bytes = PatternBytes(size);
        const TFileHandle file(WriteFile(dir, bytes), TFileHandle::fmRead);
        ASSERT_TRUE(file.IsOpen());
        const struct {
            int64_t Offset, Length;
        } reads[] = {
            {0, 10},          {0, 10},     {3, 8192},     {8188, 10},   {8192, 4},  {16380, 10},
            {16384, 4},       {0, 300000}, {size - 1030, 20},
            {size - 128, 128}, {size - 143, 15}, {size - 1, 10}, {size, 5},   {size + 7, 5}, {size / 2, 40},
            {size - 5000, 200},
            // small reads in the middle keep a few kilobytes from there: reads inside them,
            // across their end and just before them
            {size / 2 + 20, 100}, {size / 2 + 4000, 200}, {size / 2 - 10, 20}, {size / 2 + 30, 9000},
        };
        for (const auto& read : reads) {
            SCOPED_TRACE(read.Offset);
            if (read.Offset < 0)
                continue;
            const QByteArray expected = bytes.mid(qsizetype(read.Offset), qsizetype(read.Length));
            EXPECT_EQ(file.Read(read.Offset, read.Length), expected);
            QByteArray scratch;
            EXPECT_EQ(file.ReadView(read.Offset, read.Length, scratch).ToByteArray(), expected);
        }
        const QByteArray head = file.HeadView().ToByteArray();
        EXPECT_GE(head.size(), std::min<qsizetype>(size, 4096));
        EXPECT_EQ(head, bytes.left(head.size()));
    }
}

TEST(FileHandle, AWritingHandleReadsWhatItWrote)
{
    QTemporaryDir dir;
    TFileHandle file(WriteFile(dir, PatternBytes(3000)), TFileHandle::fmReadWrite);
    ASSERT_EQ(file.Read(0, 4), PatternBytes(4));
    ASSERT_TRUE(file.Write(0, "abcd"));
    ASSERT_TRUE(file.Write(2990, "0123456789xyz"));
    EXPECT_EQ(file.Read(0, 4), QByteArray("abcd"));
    EXPECT_EQ(file.Read(2995, 100), QByteArray("56789xyz"));
}

} // namespace

TEST(FileHandle, APackedNameOpensTheFileItNames)
{
    // Packed names go to the system as their UTF-8 bytes; the text path gives the same file.
    QTemporaryDir dir;
    const QByteArray bytes = PatternBytes(300);
    const QString path = WriteFile(dir, bytes);
    const TFileHandle packed = OpenRead(PackFileName(path));
    ASSERT_TRUE(packed.IsOpen());
    EXPECT_EQ(packed.Read(0, 300), bytes);
    EXPECT_FALSE(OpenRead(PackFileName(path + QStringLiteral("ё"))).IsOpen());
    EXPECT_FALSE(OpenRead(PackFileName(dir.path())).IsOpen()); // a folder is no file
}
