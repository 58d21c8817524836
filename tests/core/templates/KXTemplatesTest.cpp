#include "templates/KXTemplates.h"

#include "util/KXError.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// One item's field texts and dates; fields not set are empty.
struct TFakeItem : TKXTemplateFieldSource
{
    TFakeItem(std::initializer_list<std::pair<TFields, const char*>> texts)
    {
        for (const auto& [field, text] : texts)
            Texts.insert(field, S(text));
    }
    QString FieldText(TFields field, TDBFieldID) const override { return Texts.value(field); }
    double DateValue(TFields field, TDBFieldID) const override { return Dates.value(field); }

    QHash<int, QString> Texts;
    QHash<int, double> Dates;
};

QString Render(const char* templ, const TFakeItem& item, TKXTemplateMode mode = tmSections)
{
    return TKXTemplate(S(templ)).Render(item, nullptr, mode);
}

} // namespace

TEST(TemplateLanguage, RendersReferencesSectionsAndAlternatives)
{
    const TFakeItem full{{fkxArtist, "Артист"}, {fkxTitle, "Песня"}, {fkxFileName, "file"}, {fkxTrack, "5/12"}};
    const TFakeItem noArtist{{fkxTitle, "Песня"}, {fkxFileName, "file"}};
    const TFakeItem onlyFile{{fkxFileName, "file"}};
    const TFakeItem noTitle{{fkxArtist, "Артист"}, {fkxFileName, "file"}};
    const TFakeItem track7{{fkxTrack, "7"}, {fkxTitle, "Yesterday"}, {fkxArtist, "the Beatles"}};
    const TFakeItem lead0{{fkxTrack, "007abc"}, {fkxTitle, "a<b&\"c\">"}};
    const TFakeItem empty{};
    const struct {
        const char* templ;
        const TFakeItem& item;
        const char* expected;
    } cases[] = {
        // the play-list title template
        {":%2: - :%1|%f", full, "Артист - Песня"},
        {":%2: - :%1|%f", noArtist, "Песня"},
        {":%2: - :%1|%f", onlyFile, "file"},
        {":%2: - :%1|%f", noTitle, "Артист"},
        // the list template: a number padded to two digits
        {"%(0.2)n. :%2: - :%1", full, "05. Артист - Песня"},
        {"%(0,3)n", track7, "007"},
        {"%(0,3)n", empty, ""},
        {"%(0,x)n", track7, "7"},          // a width that is no digit is 0
        {"%(0.0)n", lead0, "7"},           // leading zeros and the tail dropped
        {"%(0.4)1", track7, "Yesterday"},  // no digits: the text stays
        {"%(1:4)1", track7, "Yest"},
        {"%(3:5)1", track7, "ste"},
        {"%(x:3)1", track7, "Yes"},        // a start that is no digit is 1
        {"%(5:3)1", track7, ""},
        {"%(0?3)1", track7, ""},           // an unknown separator gives nothing
        {"&2", track7, "T"},
        {"&&", empty, "&"},
        {"%%", empty, "%"},
        // a colon: "::" is a colon, and the second colon still ends the section
        {"%1::%2", full, "Песня:Артист"},
        {"%1::%2", noTitle, "Артист"},
        {"%1:::%2", full, "Песня::Артист"},
        // a section stays when its LAST reference has text
        {":%2 %1:", noArtist, " Песня"},
        {":%1 %2:", noArtist, ""},
        {"abc:%1", full, "Песня"},         // text before the first section end, no reference: dropped
        {"%1 - %2", noArtist, ""},         // one section whose last reference is empty
        {"Just text", empty, "Just text"},
        {"", full, ""},
        // bars
        {"%1||x", full, "Песня|"},          // "||" is a bar, then an alternative starts
        {"%2|%1", noArtist, "Песня"},
        // dollars
        {"$$", empty, "$"},
        {"x$$y", empty, "x$y"},
        {"ab$", empty, "ab"},
        {"a$b", empty, "ab"},
        {"a$(yy", empty, "ay"},            // no ")" in time: the last character is read on
        {"a$(yy)", empty, "a)"},
        // incomplete forms give an empty text
        {"ab%", empty, ""},
        {"ab%(0", empty, ""},
        {"ab&", empty, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Render(c.templ, c.item), S(c.expected)) << c.templ;
}

TEST(TemplateLanguage, DatesUseTheGivenFormatOrTheDefaultForm)
{
    TFakeItem played{{fkxPlayCount, "3"}};
    const QDateTime at(QDate(2010, 3, 1), QTime(14, 5, 9));
    played.Dates.insert(fkxLastPlayedTime, DateTimeFromQt(at));
    EXPECT_EQ(Render("Проигран раз - %g: ($()m последний раз)", played),
              S("Проигран раз - 3 (") + FormatDateTime(QString(), DateTimeFromQt(at)) + S(" последний раз)"));
    EXPECT_EQ(Render("$(yyyy-mm-dd hh:nn:ss)m", played), S("2010-03-01 14:05:09"));
    EXPECT_EQ(Render("$(hh:mm)m", played), S("14:05")); // m after an hour means minutes
    EXPECT_EQ(Render("$(d mmmm yyyy)m", played), S("1 ") + QLocale().monthName(3) + S(" 2010"));
    // a date of 0 is formatted too
    EXPECT_EQ(Render("$(yyyy)k", TFakeItem{}), S("1899"));
}

TEST(TemplateLanguage, WithoutSectionsTheFirstAlternativeWithTextWins)
{
    const TFakeItem noArtist{{fkxTitle, "Песня"}, {fkxFileName, "file"}};
    EXPECT_EQ(Render(":%2: - :%1", noArtist, tmWOSection), S(" - Песня"));
    EXPECT_EQ(Render("%2|%f", noArtist, tmWOSection), S("file"));
    const TFakeItem html{{fkxTitle, "a<b & \"c\">"}, {fkxTrack, "<7"}};
    EXPECT_EQ(Render("%1", html, tmWOSectionHTML), S("a&lt;b &amp; &quot;c&quot;&gt;"));
    EXPECT_EQ(Render("&1|", html, tmWOSectionHTML), S("A"));
    EXPECT_EQ(Render("%(0,4)n", html, tmWOSectionHTML), S("00&lt;7"));
    EXPECT_EQ(Render("<b>%(1:2)1</b>", html, tmWOSectionHTML), S("<b>a&lt;</b>")); // literal text is not escaped
}

TEST(TemplateLanguage, UnknownFieldCharactersRaiseOnlyWhenReached)
{
    const TFakeItem item{{fkxTitle, "Песня"}};
    for (const char* bad : {"%Ж", "&Ж", "$(yy)Ж", "%(0,2)Ж", "x:%Ж:"})
        EXPECT_THROW(Render(bad, item), EKXError) << bad;
    EXPECT_EQ(Render("%1|%Ж", item), S("Песня")); // the alternative is never evaluated
    // a compiled template renders any number of items without parsing again
    const TKXTemplate compiled(S(":%2: - :%1"));
    EXPECT_EQ(compiled.Render(TFakeItem{{fkxArtist, "A"}, {fkxTitle, "B"}}, nullptr), S("A - B"));
    EXPECT_EQ(compiled.Render(TFakeItem{{fkxTitle, "C"}}, nullptr), S("C"));
    EXPECT_EQ(FormatTemplate(item, S("%1!"), nullptr), S("Песня!"));
}

TEST(TemplateLanguage, DescribesTemplatesInWords)
{
    const QString sample = FormatDateTime(S("yyyy"), DateTimeFromQt(QDateTime(QDate(1983, 12, 9), QTime(22, 15, 20))));
    const struct {
        const char* templ;
        QString expected;
    } cases[] = {
        {"%1", S("Название композиции")},
        {"%%", S("%")},
        {"%(0.2)n", S("\"Дорожка\" как число (2 ведущих 0)")},
        {"%(1:4)1", S("\"Символы с 1 по 4 поля Название композиции\"")},
        {"%(_,9)n", S("__Дорожка")},
        {"&2", S("[И]сполнитель")},
        {"&&", S("[&]")},
        {"$(yyyy)m", S("Время последнего воспроизведения в формате \"") + sample + S("\"")},
        {"%1::%2", S("Название композиции:Исполнитель")}, // "::" is one colon here
        {"x%Жy", S("")},                                  // unknown "%" reference: empty, section gone
        {"$$a$", S("$a")},
    };
    EXPECT_EQ(sample, S("1983"));
    for (const auto& c : cases)
        EXPECT_EQ(DescribeTemplate(S(c.templ)), c.expected) << c.templ;
    EXPECT_THROW(DescribeTemplate(S("&Ж")), EKXError);
}

TEST(TemplateLanguage, NumberingTemplates)
{
    EXPECT_EQ(ExpandNumberMarks(S("/#-/@ //x/y/"), 3, 12, 1), S("03-12 /x"));
    EXPECT_EQ(ExpandNumberMarks(S("/#"), 123, 0, 0), S("123"));
    EXPECT_EQ(FormatNumberTemplate(S("Rock"), S("%l ##"), 7), S("Rock 07"));
    EXPECT_EQ(FormatNumberTemplate(S("Rock"), S("%L (####) %x 50%"), 12), S("Rock (0012) x 50%"));
    EXPECT_EQ(FormatNumberTemplate(S("Rock"), S("Disc #"), 123), S("Disc 123"));
}

TEST(TemplateLanguage, FileNamesFromTagsStayInsideTheTargetFolder)
{
    const TKXTemplate templ(S("%2 - %1"));
    const struct {
        const char* artist;
        const char* title;
        const char* expected;
    } cases[] = {
        {"..\\..\\Windows", "x", ".._.._Windows - x"},
        {"C:\\evil", "a/b", "C__evil - a_b"},
        {"ctl\x01\x1f", "tab\there\x7f", "ctl__ - tab_here_"},
        {"a", "\"*?<>|", "a - ______"},
        {"a", "trailing. . ", "a - trailing"},
    };
    for (const auto& c : cases) {
        const TFakeItem item{{fkxArtist, c.artist}, {fkxTitle, c.title}};
        const QString name = TemplateFileName(templ, item, nullptr);
        EXPECT_EQ(name, S(c.expected)) << c.artist;
        EXPECT_FALSE(name.contains(u'\\') || name.contains(u'/') || name.contains(u':'));
    }
    // names made only of dots would climb out of the folder: no name at all
    for (const char* dots : {"..", ".", " . .."})
        EXPECT_EQ(TemplateFileName(TKXTemplate(S("%1")), TFakeItem{{fkxTitle, dots}}, nullptr), QString()) << dots;
}
