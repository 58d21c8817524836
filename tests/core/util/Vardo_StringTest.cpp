#include "util/Vardo_String.h"

#include <gtest/gtest.h>

TEST(Vardo_String, TransliterationBothWays)
{
    const struct {
        const char* Cyrillic;
        const char* Latin;
        const char* Back;
    } cases[] = {
        {"Щука", "Chuka", "Чука"},   // щ and ч share "ch"; ч comes first in the table
        {"Ёлка", "Yolka", "Ёлка"},
        {"Хор", "Xor", "Хор"},       // upper Х is X, lower х is h
        {"хор", "hor", "хор"},
        {"объём", "ob'yom", "объём"}, // the apostrophe returns as ъ, never ь
        {"Мальчик", "Mal'chik", "Малъчик"},
        {"Й ы", "Y y", "Й й"},
        {"Жизнь 2 é", "Zhizn' 2 é", "Жизнъ 2 é"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TranslitToLatin(QString::fromUtf8(c.Cyrillic)), QString::fromUtf8(c.Latin)) << c.Cyrillic;
        EXPECT_EQ(TranslitToCyrillic(QString::fromUtf8(c.Latin)), QString::fromUtf8(c.Back)) << c.Latin;
    }
    // Only the table's exact spellings pair up.
    EXPECT_EQ(TranslitToCyrillic(QStringLiteral("YO CH yA")), QStringLiteral("ЙО ЦH йА"));
}

TEST(Vardo_String, CaseChangesByMode)
{
    const struct {
        const char* Text;
        uint8_t Mode;
        const char* Result;
    } cases[] = {
        {"the smiths", ccUnchanged, "the smiths"},
        {"Straße ёж", ccUpper, "STRAßE ЁЖ"},
        {"ДДТ Rock", ccLower, "ддт rock"},
        {"éCOLE ÉTÉ", ccFirstUpper, "école ÉtÉ"}, // é and É are outside the own alphabet
        {"иДУ ДОМОЙ", ccFirstUpper, "Иду домой"},
        {"rock-n-roll", ccEveryWord, "Rock-N-Roll"},
        {"it's", ccEveryWord, "It'S"},
        {"a", ccEveryWord, "A"},
        {"", ccEveryWord, ""},
        {"hello  wORLD(live)[x]", ccEveryWord, "Hello  World(Live)[X]"},
        {"Кино - группа крови", ccSmart, "Кино - группа крови"},
        {"the smiths", ccSmart, "The Smiths"},
        {"Щука", ccToLatin, "Chuka"},
        {"Chuka", ccToCyrillic, "Чука"},
        {"keep", 0, "keep"},
        {"keep", 9, "keep"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChangeCase(QString::fromUtf8(c.Text), c.Mode), QString::fromUtf8(c.Result))
            << c.Text << " mode " << int(c.Mode);
    EXPECT_TRUE(ContainsCyrillic(QStringLiteral("ABC Ё")));
    EXPECT_FALSE(ContainsCyrillic(QStringLiteral("ABC é")));
}
