/*
 * Checks a text processor that works in a fixed order: transliteration if it is switched on, one
 * case function, then the find-and-replace pairs, each on the result of the pair before. The pairs
 * sit in a TFindReplaceList, which reads them from lines of text and writes them back. Double
 * quotes around the find text make a pair ignore case; single quotes or none make it
 * case-sensitive. Tests reach the processor's own list through FRList and fill it before
 * GetProcessedString.
 */
#include "util/KXStringProcessor.h"

#include "util/KXError.h"

#include <gtest/gtest.h>

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(FindReplaceList, ParsesTheTextFormOfAPair)
{
    struct Case
    {
        const char* line;
        bool added;
        const char* find;
        const char* replacement;
        bool caseSens;
    };
    // Blanks outside the quotes are dropped, those inside belong to the text. For refused lines
    // the test stops after the count, so their last three fields are not compared.
    const Case cases[] = {
        {"\"Feat.\" = \"feat.\"", true, "Feat.", "feat.", false},
        {"'Feat.' = 'feat.'", true, "Feat.", "feat.", true},
        {"a=b", true, "a", "b", true},
        {"  a = \"b c\"\t", true, "a", "b c", true},
        {"\"x=y\" = z", true, "x=y", "z", false},   // "=" inside the quotes does not split
        {"\" feat\" = \" ft\"", true, " feat", " ft", false},
        {"'a' = \"b\"", true, "a", "b", true},      // either quote comes off the replacement
        {"'a' = \"b'", true, "a", "\"b'", true},    // unequal quotes stay
        {"'a' =", true, "a", "", true},
        {"a = '", true, "a", "'", true},            // one quote alone is no pair of quotes
        {"no equals sign", false, "", "", true},
        {"\"never closed = x", false, "", "", true},
        {"", false, "", "", true},
        {"   \t", false, "", "", true},
        {"=b", false, "", "", true},                // an empty find text would match everywhere
        {"'' = b", false, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TFindReplaceList list;
        EXPECT_EQ(list.AddString(S(c.line)), c.added);
        ASSERT_EQ(list.Count(), c.added ? 1 : 0);
        if (!c.added)
            continue;
        EXPECT_EQ(list.Items(0).FStr, S(c.find));
        EXPECT_EQ(list.Items(0).RStr, S(c.replacement));
        EXPECT_EQ(list.Items(0).CaseSens, c.caseSens);
    }
}

TEST(FindReplaceList, WritesPairsBackInTheirQuotesAndReportsTheFirstBadLine)
{
    TFindReplaceList list;
    // The result is the zero-based position of the first bad line. Good lines after it are still
    // taken, and the second bad one, "=", goes unreported.
    EXPECT_EQ(list.SetItems({S("\"Feat.\" = \"feat.\""), S("bad"), S("'Feat.' = 'feat.'"), S("a=b"), S("=")}), 1);
    QStringList lines;
    list.GetItems(lines);
    // The unquoted a=b comes back in single quotes, the form that keeps it case-sensitive.
    EXPECT_EQ(lines, (QStringList{S("\"Feat.\" = \"feat.\""), S("'Feat.' = 'feat.'"), S("'a' = 'b'")}));

    TFindReplaceList again;
    // -1 means that no line was refused.
    EXPECT_EQ(again.SetItems(lines), -1);
    QStringList relines;
    again.GetItems(relines);
    EXPECT_EQ(relines, lines);

    // An empty list of lines is no error and removes the old pairs.
    EXPECT_EQ(list.SetItems({}), -1);
    EXPECT_EQ(list.Count(), 0);
}

TEST(FindReplaceList, EveryPairReadsBackFromItsTextForm)
{
    const struct {
        const char* find;
        const char* replacement;
    } texts[] = {
        {"it's", "it is"}, {"say \"hi\"", "'x\""}, {"'", "\""}, {"''", ""}, {"a'=b", "="},
        {"x' = 'y", " '' "}, {" \t", "\t "}, {"'=\"", "\"'"}, {"Д'Артаньян", "д'Артаньян"},
    };
    for (const auto& t : texts) {
        for (bool caseSens : {true, false}) {
            SCOPED_TRACE(std::string(t.find) + (caseSens ? " case-sensitive" : ""));
            TFindReplaceList list;
            const QChar q = caseSens ? u'\'' : u'"';
            QString find = S(t.find);
            // Quotes of the enclosing kind are doubled inside the find text, so "it's" is written
            // as 'it''s'. The replacement goes in as it is, since only its outer pair of quotes
            // comes off.
            find.replace(q, QString(2, q));
            ASSERT_TRUE(list.AddString(q + find + q + S(" = ") + q + S(t.replacement) + q));
            const QString line = list.GetStrItem(0);
            TFindReplaceList again;
            ASSERT_TRUE(again.AddString(line)) << line.toStdString();
            EXPECT_EQ(again.Items(0).FStr, S(t.find));
            EXPECT_EQ(again.Items(0).RStr, S(t.replacement));
            EXPECT_EQ(again.Items(0).CaseSens, caseSens);
            // Writing the pair a second time must give the same line, so repeated saving cannot
            // change it.
            EXPECT_EQ(again.GetStrItem(0), line);
        }
    }
    // A plain line whose find text holds a quote is written quoted and still reads back.
    TFindReplaceList plain;
    ASSERT_TRUE(plain.AddString(S("rock'n'roll's = rock")));
    TFindReplaceList back;
    ASSERT_TRUE(back.AddString(plain.GetStrItem(0)));
    EXPECT_EQ(back.Items(0).FStr, S("rock'n'roll's"));
    // Lines kept from before quotes were doubled read as they always did.
    ASSERT_TRUE(back.AddString(S("'a'x'b' = c")));
    // This list already holds the pair read above, so the new one is at position 1.
    EXPECT_EQ(back.Items(1).FStr, S("a'x'b"));
}

TEST(StringProcessor, PairsThatGrowTheTextWithoutBoundStopNamingThePair)
{
    TStringProcessor processor;
    processor.FRList().AddString(S("'b' = 'c'"));
    // Each of these pairs makes the text ten times longer: pair 7 ends at 1,000,000 characters and
    // pair 8 would reach 10,000,000. The b pair in front finds nothing in "a" but is counted.
    for (int i = 0; i < 7; ++i)
        processor.FRList().AddString(S("'a' = 'aaaaaaaaaa'"));
    try {
        processor.GetProcessedString(S("a"));
        FAIL() << "no error";
    } catch (const EKXError& e) {
        EXPECT_TRUE(e.Message().startsWith(S("Замена 8 ('a' = 'aaaaaaaaaa')"))) << e.Message().toStdString();
    }
    // Up to the bound the pairs work as ever.
    EXPECT_EQ(processor.GetProcessedString(S("bx")).size(), 2);
}

TEST(StringProcessor, TransliteratesThenChangesCaseThenReplacesInOrder)
{
    TStringProcessor p;
    p.SetStrFunction(spfSmartCase);
    p.SetDoTransliteration(true);
    ASSERT_TRUE(p.FRList().AddString(S("\" feat\" = \" ft\"")));
    // Transliteration gives Latin text, in which smart case raises every word, so "feat" becomes
    // "Feat". The pair ignores case and still finds it, and since pairs run last, its "ft" stays
    // small.
    EXPECT_EQ(p.GetProcessedString(S("Группа feat Кто-то")), S("Gruppa ft Kto-To"));

    // Pairs work on the result of the pairs before them; a case-sensitive pair misses "AB".
    p.SetDoTransliteration(false);
    p.SetStrFunction(spfNull);
    // SetItems drops the " feat" pair from above. "ababAB" becomes "xxAB" and then "abAB"; the
    // first pair is not run again on the new "ab".
    p.FRList().SetItems({S("'ab' = 'x'"), S("\"xx\" = \"ab\"")});
    EXPECT_EQ(p.GetProcessedString(S("ababAB")), S("ab" "AB"));
}

TEST(StringProcessor, CaseFunctions)
{
    struct Case
    {
        TStringProcessorFnc fnc;
        const char* in;
        const char* out;
    };
    // spfUpFirst and spfUpAllFirst also lower the other letters. spfSmartCase depends on the text:
    // the Russian row gets one capital at the start, the English row one for each word.
    const Case cases[] = {
        {spfNull, "пРимеР text", "пРимеР text"},
        {spfUpCase, "пример text", "ПРИМЕР TEXT"},
        {spfLoCase, "ПРИМЕР Text", "пример text"},
        {spfUpFirst, "пРимеР TEXT", "Пример text"},
        {spfUpAllFirst, "the BEST of", "The Best Of"},
        {spfSmartCase, "лучшие ПЕСНИ", "Лучшие песни"},
        {spfSmartCase, "the BEST of", "The Best Of"},
    };
    TStringProcessor p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        p.SetStrFunction(c.fnc);
        EXPECT_EQ(p.StrFunction(), c.fnc);
        EXPECT_EQ(p.GetProcessedString(S(c.in)), S(c.out)); // no pairs: the case function alone
    }
    EXPECT_EQ(StringProcessorFncNames().size(), 6);
    // The names are indexed by the enum value, so their order has to follow the enum.
    EXPECT_EQ(StringProcessorFncNames()[spfSmartCase], S("Преобразование регистра в зависимости от строки"));
}

TEST(StringProcessor, RefusesAnUnknownFunctionAndKeepsItsOwn)
{
    TStringProcessor p;
    p.SetStrFunction(spfUpCase);
    try {
        // Six functions are numbered from 0, so 6 is the first value out of range.
        p.SetStrFunction(TStringProcessorFnc(6));
        FAIL() << "no exception";
    } catch (const EKXError& e) {
        EXPECT_EQ(e.Message(), S("Недопустимя функция обработки строк (TStringProcessor.SetStringProcessorFnc)"));
    }
    // The refusal must come before anything is stored, so upper case remains in force for the next
    // text.
    EXPECT_EQ(p.StrFunction(), spfUpCase);
    EXPECT_EQ(p.GetProcessedString(S("abc")), S("ABC"));
}
