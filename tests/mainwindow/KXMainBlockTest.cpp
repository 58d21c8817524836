#include "mainwindow/KXMainBlock.h"
#include "util/BroxStreamUtils.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

void Int(QByteArray& bytes, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.append(char((uint32_t(value) >> (8 * i)) & 0xFF));
}

// One page's tree state: "Рок" (focused) with the child "Кино" (selected).
QByteArray SelectionStates()
{
    QByteArray bytes;
    Int(bytes, 1); // one page
    Int(bytes, 3); // its index
    QBuffer level(&bytes);
    level.open(QIODevice::WriteOnly | QIODevice::Append);
    Int(bytes, 1);
    level.seek(bytes.size());
    WriteStreamString(QStringLiteral("Рок"), level);
    level.write(QByteArray("\x00\x01\x02", 3));
    level.close();
    Int(bytes, 1);
    level.open(QIODevice::WriteOnly | QIODevice::Append);
    WriteStreamString(QStringLiteral("Кино"), level);
    level.write(QByteArray("\x01\x00\x01", 3));
    return bytes;
}

QByteArray Written(const TKXMainBlock& block)
{
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    block.Write(stream);
    return stream.data();
}

TKXMainBlock Read(QByteArray bytes, bool* ok = nullptr)
{
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    TKXMainBlock block;
    const bool read = block.Read(stream);
    if (ok)
        *ok = read;
    return block;
}

TEST(KXMainBlockTest, WhatTheViewsKeepRoundTripsUnchanged)
{
    TKXMainBlock block;
    block.SelectionStates = SelectionStates();
    block.ActiveTreePage = 4;
    block.AddTreeState = QByteArray("папки добавления");
    block.CMTreeState = QByteArray("папки копирования");
    block.LastDBUpdate = 46000.25;
    block.StructTreePage = 2;
    const QByteArray bytes = Written(block);

    bool ok = false;
    const TKXMainBlock read = Read(bytes, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(read.SelectionStates, block.SelectionStates);
    EXPECT_EQ(read.ActiveTreePage, 4);
    EXPECT_EQ(read.AddTreeState, block.AddTreeState);
    EXPECT_EQ(read.CMTreeState, block.CMTreeState);
    EXPECT_DOUBLE_EQ(read.LastDBUpdate, 46000.25);
    EXPECT_EQ(read.StructTreePage, 2);
    EXPECT_EQ(Written(read), bytes);
}

TEST(KXMainBlockTest, DamagedOrUnknownPartsEndTheReadingWithinTheBytes)
{
    TKXMainBlock block;
    block.SelectionStates = SelectionStates();
    block.LastDBUpdate = 1.0;
    const QByteArray whole = Written(block);

    const double before = NowAsDateTime();
    for (const qsizetype cut : {qsizetype(3), qsizetype(20), qsizetype(40)}) {
        bool ok = true;
        const TKXMainBlock read = Read(whole.left(cut), &ok);
        EXPECT_FALSE(ok) << cut;
        EXPECT_GE(read.LastDBUpdate, before) << cut;
    }

    // A count far beyond the bytes, and levels nested deeper than any tree.
    QByteArray huge;
    Int(huge, 0x7FFFFFFF);
    EXPECT_GE(Read(huge).LastDBUpdate, before);
    QByteArray deep;
    Int(deep, 1);
    Int(deep, 0);
    for (int level = 0; level < 200; ++level) {
        Int(deep, 1);
        deep.append(QByteArray("\x02\x00\x00\x00\xFF\xFE", 6)).append(QByteArray("\x00\x00\x02", 3));
    }
    bool ok = true;
    Read(deep, &ok);
    EXPECT_FALSE(ok);

    // Tabs with records of lists are left as they are; the time becomes now.
    QByteArray tabs = whole.left(whole.size() - 12 - 8); // up to the tabs' version
    Int(tabs, 1); // one tab
    Int(tabs, 0);
    tabs.append(QByteArray(40, '\0'));
    EXPECT_GE(Read(tabs).LastDBUpdate, before);
}

} // namespace
