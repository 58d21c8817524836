/*
 * Reads and writes the window's block part by part in one fixed order, composing the integers and
 * the time byte by byte so that the host's byte order plays no part. Take throws on a short read,
 * and Read turns that into its result. Read has two stages: damage up to the tabs makes it return
 * false, while a missing tail only gets default values.
 */
#include "mainwindow/KXMainBlock.h"

#include "util/BroxStreamUtils.h"
#include "views/tree/TreeSelectionStatesList.h"

#include <QBuffer>
#include <QDateTime>
#include <QIODevice>

#include <cstring>
#include <stdexcept>

namespace {

const QByteArray AddTreeName = QByteArrayLiteral("AddTreeStateStorage");
const QByteArray CMTreeName = QByteArrayLiteral("CMTreeStateStorage");

struct EShortBlock : std::runtime_error
{
    EShortBlock() : std::runtime_error("short block") {}
};

QByteArray Take(QIODevice& stream, qint64 size)
{
    const QByteArray bytes = stream.read(size);
    if (bytes.size() != size)
        throw EShortBlock();
    return bytes;
}

int32_t ReadInt(QIODevice& stream)
{
    // The highest byte is last in the stream, so the loop runs backwards: 01 02 00 00 gives
    // 0x0201, that is 513.
    const QByteArray bytes = Take(stream, 4);
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | uint8_t(bytes[i]);
    return int32_t(value);
}

void WriteInt(QIODevice& stream, int32_t value)
{
    char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((uint32_t(value) >> (8 * i)) & 0xFF);
    stream.write(bytes, 4);
}

// The selection states, checked by their own reader, as the bytes they take.
QByteArray ReadSelectionStates(QIODevice& stream)
{
    // The states' own reader decides where the list ends; going back and taking that span again
    // keeps the exact bytes. This needs a seekable stream.
    const qint64 start = stream.pos();
    TTreeSelectionStatesList states;
    if (!states.LoadFromStream(stream))
        throw EShortBlock();
    const qint64 end = stream.pos();
    stream.seek(start);
    return Take(stream, end - start);
}

QByteArray ReadBlock(QIODevice& stream, const QByteArray& name)
{
    QBuffer block;
    block.open(QIODevice::ReadWrite);
    ReadNamedBlock(stream, block, name);
    return block.data();
}

void WriteBlock(QIODevice& stream, const QByteArray& contents, const QByteArray& name)
{
    QByteArray copy = contents;
    QBuffer block(&copy);
    block.open(QIODevice::ReadOnly);
    WriteNamedBlock(stream, block, name);
}

} // namespace

double NowAsDateTime()
{
    // Counts in fractions of a day: 36 hours after this midnight is 1.5.
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return double(epoch.msecsTo(QDateTime::currentDateTime())) / 86400000.0;
}

void TKXMainBlock::Write(QIODevice& stream, const TKXDataBase* dataBase) const
{
    stream.write(SelectionStates);
    WriteInt(stream, ActiveTreePage);
    WriteBlock(stream, AddTreeState, AddTreeName);
    WriteBlock(stream, CMTreeState, CMTreeName);
    Tabs.Write(stream, dataBase);
    uint64_t bits = 0;
    std::memcpy(&bits, &LastDBUpdate, sizeof bits);
    for (int i = 0; i < 8; ++i)
        stream.putChar(char((bits >> (8 * i)) & 0xFF));
    WriteInt(stream, StructTreePage);
}

bool TKXMainBlock::Read(QIODevice& stream, TKXDataBase* dataBase, const TKXTabState::TTakePlayerList& takePlayerList)
{
    try {
        SelectionStates = ReadSelectionStates(stream);
        ActiveTreePage = ReadInt(stream);
        AddTreeState = ReadBlock(stream, AddTreeName);
        CMTreeState = ReadBlock(stream, CMTreeName);
        Tabs.Read(stream, dataBase, takePlayerList);
    } catch (const std::exception&) {
        // Only these two fields are replaced; parts read before the failure keep their new values.
        LastDBUpdate = NowAsDateTime();
        StructTreePage = 0;
        return false;
    }
    try {
        const QByteArray time = Take(stream, 8);
        uint64_t bits = 0;
        for (int i = 7; i >= 0; --i)
            bits = (bits << 8) | uint8_t(time[i]);
        std::memcpy(&LastDBUpdate, &bits, sizeof bits);
        // A block that ends right after the time is accepted, with page 0.
        StructTreePage = stream.bytesAvailable() >= 4 ? ReadInt(stream) : 0;
    } catch (const std::exception&) {
        LastDBUpdate = NowAsDateTime();
        StructTreePage = 0;
    }
    return true;
}
