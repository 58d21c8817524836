// TwinVQ files built byte by byte: the information chunks read, rewritten in their order with
// other header chunks kept, removed, and the header's technical values.
#include "AudioFile.h"
#include "PlexorTestFiles.h"
#include "TagTwinVQ.h"
#include "TextCodec.h"

#include <QtEndian>

namespace {

// Numbers in these files are stored high byte first, whatever the byte order of the machine.
QByteArray BE32(uint32_t Value)
{
    QByteArray out(4, '\0');
    qToBigEndian(Value, out.data());
    return out;
}

// The length counts the data alone, without the 8 bytes of ID and length: a one-letter NAME chunk
// takes 9 bytes.
QByteArray Chunk(const QByteArray& ID, const QByteArray& Data)
{
    return ID + BE32(uint32_t(Data.size())) + Data;
}

// COMM: channel mode 1 (stereo), 48 kbit/s, 44 kHz.
const QByteArray Comm = Chunk("COMM", BE32(1) + BE32(48) + BE32(44));

// The length after the signature covers the header chunks only; the DATA chunk and its 8-byte head
// stay outside it.
QByteArray VQF(const QByteArray& Chunks, const QByteArray& Audio)
{
    return "TWIN97012000" + BE32(uint32_t(Chunks.size())) + Chunks + Chunk("DATA", Audio);
}

} // namespace

TEST(TwinVQTag, ChunksReadRewrittenInOrderAndRemoved)
{
    TTestFolder folder;
    const QByteArray audio = FillerBytes(6000);
    const QByteArray dsiz = Chunk("DSIZ", BE32(6000));
    const QByteArray title = Utf8ToAnsi("Привет");
    const QByteArray name = folder.Write("a.vqf", VQF(Comm + Chunk("NAME", title) + Chunk("AUTH", "Artist")
                                                        + Chunk("(c) ", "Copy") + dsiz, audio));
    TTagTwinVQ tag;
    ASSERT_TRUE(tag.ReadFromFile(name));
    EXPECT_TRUE(tag.Exists);
    EXPECT_EQ(tag.GetField(tfTitle), "Привет");
    EXPECT_EQ(tag.GetField(tfArtist), "Artist");
    EXPECT_EQ(tag.GetField(tfCopyright), "Copy");
    EXPECT_EQ(tag.GetField(tfVersion), "97012000");
    // Each information chunk counts with its 8-byte head, while COMM and DSIZ do not count. With
    // one byte per letter in the title this is 14 + 14 + 12 = 40.
    EXPECT_EQ(tag.Size, uint32_t(8 + title.size() + 8 + 6 + 8 + 4));

    tag.SetField(tfAlbum, "Album");
    // An empty value drops the AUTH chunk; the new ALBM chunk goes after the last information
    // chunk, ahead of DSIZ.
    tag.SetField(tfArtist, "");
    ASSERT_TRUE(tag.SaveTag(name));
    EXPECT_EQ(TTestFolder::Contents(name),
              VQF(Comm + Chunk("NAME", title) + Chunk("(c) ", "Copy") + Chunk("ALBM", "Album") + dsiz, audio));

    ASSERT_TRUE(tag.RemoveTag(name));
    EXPECT_EQ(TTestFolder::Contents(name), VQF(Comm + dsiz, audio));
    TTagTwinVQ again;
    ASSERT_TRUE(again.ReadFromFile(name));
    EXPECT_FALSE(again.Exists);
}

TEST(TwinVQTag, HeaderValuesAndFilesWithoutSignature)
{
    TTestFolder folder;
    const QByteArray vqf = VQF(Comm + Chunk("NAME", "T"), FillerBytes(6000));
    std::unique_ptr<TAudioFile> file = CreateAudioFile(afTwinVQ);
    ASSERT_TRUE(ReadAudioFile(*file, folder.Write("a.vqf", vqf)));
    EXPECT_EQ(file->Channels, 2);
    EXPECT_EQ(file->BitRate, 48u);
    // The stored 44 stands for 44100 Hz, not for 44000.
    EXPECT_EQ(file->SampleRate, 44100u);
    // COMM takes 20 bytes and NAME 9, so 29. The file has 16 + 29 + 8 + 6000 = 6053 bytes, and the
    // duration is (6053 - 29 + 20) * 8 / 1000 / 48, about 1.007 seconds.
    const int64_t headerSize = Comm.size() + 9;
    EXPECT_DOUBLE_EQ(file->Duration, double(vqf.size() - headerSize + 20) * 8 / 1000 / 48);
    EXPECT_EQ(TagOf(*file, tkTwinVQ)->GetField(tfTitle), "T");

    // Without "TWIN" the file still reads, with nothing known; a save refuses to touch it.
    const QByteArray other = FillerBytes(100);
    const QByteArray name = folder.Write("b.vqf", other);
    // The same object reads a second file, so the values of the first must not survive in it.
    ASSERT_TRUE(ReadAudioFile(*file, name));
    EXPECT_EQ(file->Duration, -1.0);
    EXPECT_EQ(file->BitRate, 0u);
    TTagTwinVQ tag;
    tag.SetField(tfTitle, "T");
    EXPECT_FALSE(tag.SaveTag(name));
    EXPECT_EQ(TTestFolder::Contents(name), other);
}
