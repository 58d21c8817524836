/*
 * Checks the recovery of tag fields from a file path by matching the path against a template
 * script. Extract runs one script on one path and hands back the field and value pairs in the
 * order the processor produced them, so the tests compare both content and order. The remaining
 * tests look at the parsed sections directly and at the state left after a bad script.
 */
#include "templates/FileNameToTagProcessor.h"

#include "util/KXError.h"

#include <gtest/gtest.h>

namespace {

using TPairs = std::vector<std::pair<TFields, QString>>;

TPairs Extract(const char* script, const char* path, bool* matched = nullptr)
{
    TFileNameToTagProcessor processor(QString::fromUtf8(script));
    const bool ok = processor.Execute(QString::fromUtf8(path));
    if (matched)
        *matched = ok;
    TPairs pairs;
    // Values are copied just after a successful match, so a failed case compares as an empty list
    // whatever the processor holds then.
    if (ok)
        for (const TDBValue& value : processor.ValueArray)
            pairs.emplace_back(value.Field, value.Value);
    return pairs;
}

} // namespace

TEST(FileNameToTagProcessor, ReadsFileNameFirstThenFoldersUpwards)
{
    const TPairs pairs = Extract("%2\\%5 - %3\\%n - %1", "C:\\Ария\\1987 - Игра с огнём\\05 - Беспечный ангел");
    // The last path level comes first: "05 - Беспечный ангел" gives track and title, then "1987 -
    // Игра с огнём" gives date and album, then "Ария" the artist.
    const TPairs expected = {{fkxTrack, "05"}, {fkxTitle, QString::fromUtf8("Беспечный ангел")},
                             {fkxDate, "1987"}, {fkxAlbum, QString::fromUtf8("Игра с огнём")},
                             {fkxArtist, QString::fromUtf8("Ария")}};
    EXPECT_EQ(pairs, expected);
}

TEST(FileNameToTagProcessor, MatchesAndFailures)
{
    struct TCase
    {
        const char* Script;
        const char* Path;
        bool Matches;
        TPairs Values;
    };
    // An empty section passes over one folder: "%2\\%1" as the processor sees it has three
    // sections, so "Skipped" yields no pair. In the last row the lone "%" at the end still takes
    // text, "x", and reports it under fkxNull.
    const TCase cases[] = {
        {"%n - %1", "Music\\05 - X", true, {{fkxTrack, "05"}, {fkxTitle, "X"}}},
        {"%n - %1", "Music\\05-Title", false, {}},                     // literal missing
        {"%1%2", "Music\\Name", false, {}},                            // second sample has no text
        {"%2\\%3\\%1", "Album\\Title", false, {}},                     // fewer levels than sections
        {"100%%\\%1", "Anything\\Song", true, {{fkxTitle, "Song"}}},   // literal-only section
        {"%2\\\\%1", "Artist\\Skipped\\Song", true, {{fkxTitle, "Song"}, {fkxArtist, "Artist"}}},
        {"%1\\", "Dir\\Song", true, {{fkxTitle, "Song"}}},             // trailing backslash adds none
        {"[%1]", "Dir\\[Song]", true, {{fkxTitle, "Song"}}},
        {"%1 %", "Dir\\Song x", true, {{fkxTitle, "Song"}, {fkxNull, "x"}}},
    };
    for (const TCase& c : cases) {
        bool matched = false;
        const TPairs pairs = Extract(c.Script, c.Path, &matched);
        EXPECT_EQ(matched, c.Matches) << c.Script << " on " << c.Path;
        EXPECT_EQ(pairs, c.Values) << c.Script << " on " << c.Path;
    }
}

TEST(FileNameToTagProcessor, SectionsAndSamplesShareLiterals)
{
    // The leading backslash makes an empty section 0, so the file name is section 1.
    TFileNameToTagProcessor processor(QStringLiteral("\\%n. %1 (%5)"));
    ASSERT_EQ(processor.Sections().size(), 2u);
    EXPECT_TRUE(processor.Sections()[0].empty());
    const TIntShablon& name = processor.Sections()[1];
    ASSERT_EQ(name.size(), 3u);
    // Text between two samples is kept on both sides: ". " ends the first sample and begins the
    // second.
    EXPECT_EQ(name[0].EndDelimiter, ". ");
    EXPECT_EQ(name[1].BegDelimiter, ". ");
    EXPECT_EQ(name[1].EndDelimiter, " (");
    EXPECT_EQ(name[2].EndDelimiter, ")");
}

TEST(FileNameToTagProcessor, UnknownPlaceholderRaisesAndKeepsOldScript)
{
    TFileNameToTagProcessor processor(QStringLiteral("%1"));
    try {
        // The first placeholder here is valid and the second is not, so the script must not be
        // replaced before the whole of it has parsed.
        processor.SetScript(QStringLiteral("%1 - %\u0416"));
        FAIL() << "no error";
    } catch (const EKXError& error) {
        EXPECT_EQ(error.Message(), QString::fromUtf8("\"Ж\" - Недопустимый для шаблона символ"));
    }
    EXPECT_EQ(processor.Script(), "%1");
}
