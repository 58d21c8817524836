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
