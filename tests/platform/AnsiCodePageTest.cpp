/*
 * Pins the process-wide ANSI code page: its Cyrillic default, the refusal of an unknown name, and
 * the conversion of text both ways.
 */
#include "platform/AnsiCodePage.h"

#include <gtest/gtest.h>

TEST(AnsiCodePage, DefaultIsCyrillicWindowsCodePage)
{
    EXPECT_EQ(AnsiCodePage::Name(), QStringLiteral("windows-1251"));
    EXPECT_EQ(AnsiCodePage::ToUnicode(QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2")), QStringLiteral("Привет"));
    EXPECT_EQ(AnsiCodePage::FromUnicode(QStringLiteral("Ёж")), QByteArray("\xA8\xE6"));
}

TEST(AnsiCodePage, UnknownCodePageIsRefusedAndKeepsTheCurrentOne)
{
    EXPECT_FALSE(AnsiCodePage::SetName(QStringLiteral("no-such-code-page")));
    EXPECT_EQ(AnsiCodePage::Name(), QStringLiteral("windows-1251"));
}

TEST(AnsiCodePage, CharactersTheCodePageLacksBecomeQuestionMarks)
{
    // The emoji is two UTF-16 units but gives one question mark, while the genuine 0x1A character
    // passes through and is not taken for a failed conversion.
    EXPECT_EQ(AnsiCodePage::FromUnicode(QStringLiteral("Ё東\U0001F3B5ж\x1A")), QByteArray("\xA8??\xE6\x1A"));
}
