/*
 * Checks the path helpers on Windows drive paths, network shares and disc paths of the form
 * "[Name]:\". One group shortens paths against a base file and expands them again; the others find
 * or replace roots, add or remove a trailing backslash, and walk a path level by level. The level
 * functions use positions counted from 1, and PathPart hands its position on from one call to the
 * next.
 */
#include "util/BroxPathUtils.h"

#include <gtest/gtest.h>

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(RelativePath, IsStoredRelativeToTheCatalogueAndExpandedBack)
{
    // There are three stored forms: relative to the base file's folder, starting with "\" when
    // just the drive is shared, and the full path otherwise. "c:\Cat\a.mp3" stays whole against
    // "C:\Cat" because the letter's case differs; shortening it would expand back as "C:", not the
    // text that was given.
    const struct {
        const char* base;
        const char* path;
        const char* stored;
    } cases[] = {
        {R"(C:\Cat\my.dkb)", R"(C:\Cat\Rock\a.mp3)", R"(Rock\a.mp3)"},
        {R"(C:\Cat\my.dkb)", R"(C:\Music\a.mp3)", R"(\Music\a.mp3)"},
        {R"(C:\Cat\my.dkb)", R"(D:\a.mp3)", R"(D:\a.mp3)"},
        {R"(C:\Cat\my.dkb)", R"(c:\Cat\a.mp3)", R"(c:\Cat\a.mp3)"},
        {R"(C:\Cat\my.dkb)", R"([Disc]:\a.mp3)", R"([Disc]:\a.mp3)"},
        {R"(C:\Cat\my.dkb)", "", ""},
        {R"(\\nas\music\my.dkb)", R"(\\nas\music\x\a.mp3)", R"(x\a.mp3)"},
        {R"(\\nas\music\my.dkb)", R"(\\nas\other\a.mp3)", R"(\\nas\other\a.mp3)"},
        {R"([Box]:\my.dkb)", R"([Box]:\a\b.mp3)", R"(a\b.mp3)"},
        // A disc path is no drive path: its first two characters are not a letter and colon.
        {R"([Box]:\my.dkb)", R"([Bag]:\b.mp3)", R"([Bag]:\b.mp3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(MakeRelPath(S(c.base), S(c.path)), S(c.stored));
        // Each row is also run backwards, so the stored form must restore the exact original path.
        EXPECT_EQ(ExpandRelPath(S(c.base), S(c.stored)), S(c.path));
    }
    // On a share, a leading "\" means the root of the share, not of the server.
    EXPECT_EQ(ExpandRelPath(S(R"(\\srv\sh\c.dkb)"), S(R"(\a.mp3)")), S(R"(\\srv\sh\a.mp3)"));
    EXPECT_EQ(MakeRelPath(QString(), S(R"(C:\a.mp3)")), S(R"(C:\a.mp3)"));
}

TEST(RelativePath, PlayListEntriesExpandAgainstDiscsDrivesAndShares)
{
    // The path comes first and the base second here, the reverse of ExpandRelPath. "sub\a.flac" is
    // joined to the base's folder, while "ab" comes back unchanged.
    const struct {
        const char* path;
        const char* base;
        const char* expanded;
    } cases[] = {
        {R"(\a.flac)", R"([Disc]:\x.cue)", R"([Disc]:\a.flac)"},
        {R"(\a.flac)", R"(C:\m\x.cue)", R"(C:\a.flac)"},
        {R"(\a.flac)", R"(\\srv\sh\m\x.cue)", R"(\\srv\sh\a.flac)"},
        {R"(sub\a.flac)", R"([Disc]:\m\x.cue)", R"([Disc]:\m\sub\a.flac)"},
        {R"(E:\a.flac)", R"(C:\m\x.cue)", R"(E:\a.flac)"},
        {R"(\\h\s\a.flac)", R"(C:\m\x.cue)", R"(\\h\s\a.flac)"},
        {"ab", R"(C:\m\x.cue)", "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExpandRelPathEx(S(c.path), S(c.base)), S(c.expanded));
    }
}

TEST(PathRootTest, RootsAndTheirReplacement)
{
    // The shape of a root depends on the kind of path: a share keeps its final backslash, whereas
    // a drive or a disc comes without its colon. A path that names no drive, disc or share has an
    // empty root.
    const struct {
        const char* path;
        const char* root;
    } roots[] = {
        {R"(\\srv\share\dir\f)", R"(\\srv\share\)"},
        {R"(C:\x)", "C"},
        {R"([Мой диск]:\a.mp3)", "[Мой диск]"},
        {R"(dir\f)", ""},
        {R"(\dir\f)", ""},
    };
    for (const auto& c : roots)
        EXPECT_EQ(PathRoot(S(c.path)), S(c.root)) << c.path;

    // The new root may be given with or without a colon; the result has one colon either way.
    EXPECT_EQ(ReplacePathRoot(S(R"([Disc]:\a.mp3)"), S("E")), S(R"(E:\a.mp3)"));
    EXPECT_EQ(ReplacePathRoot(S(R"(\a.mp3)"), S("E:")), S(R"(E:\a.mp3)"));
}

TEST(Backslash, AddAndRemove)
{
    EXPECT_EQ(AddBackslash(S("C:")), S(R"(C:\)"));
    EXPECT_EQ(AddBackslash(S(R"(C:\)")), S(R"(C:\)"));
    EXPECT_EQ(AddBackslash(QString()), QString());
    // Two characters go, as every caller expects of a drive root.
    EXPECT_EQ(RemoveBackslash(S(R"(C:\)")), S("C"));
    // Without a backslash at the end nothing is cut.
    EXPECT_EQ(RemoveBackslash(S(R"(C:\Music)")), S(R"(C:\Music)"));
}

TEST(PathLevels, DelimitersAreCountedAfterTheFirstTwoCharacters)
{
    // The two leading backslashes of a share are skipped, leaving those after "srv" and "sh".
    EXPECT_EQ(CountPathDelimiters(S(R"(\\srv\sh\a)")), 2);
    EXPECT_EQ(CountPathDelimiters(S(R"(C:\a\b)")), 2);
    EXPECT_EQ(CountPathDelimiters(S(R"(\)")), 0);

    const struct {
        const char* path;
        // The count is how many delimiters have been passed already, and pos is where the last of
        // them stands, counted from 1. In "\Rock\Old\x" they stand at 1, 6 and 10: starting with
        // count 1 at 1, level 3 is reached at 10, but level 4 is not.
        int32_t level, count, pos;
        bool deeper;
    } cases[] = {
        {R"(C:\a\b)", 2, -1, 0, true},
        {R"(C:\a\b)", 3, 0, -1, false},
        {R"(C:\a\b)", 1, 2, 3, true},   // already past more than level
        {R"(C:\a\b)", 2, 1, 3, true},   // the "\" at 5 brings count to 2
        {R"(C:\a\b)", 2, 2, 5, false},  // count equals level but nothing follows
        {R"(\Rock\Old\x)", 2, 1, 1, true},
        {R"(\Rock\Old\x)", 3, 1, 1, true},
        {R"(\Rock\Old\x)", 4, 1, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindPathDelimiter(S(c.path), c.level, c.count, c.pos), c.deeper) << c.path << " " << c.level;
}

TEST(PathLevels, PartsWalkTheFoldersOneByOne)
{
    // The position must be carried unchanged from call to call. Each call leaves it on the "\"
    // that ends the part: 3 after "C", 9 after "Music". The last part has no such delimiter, so
    // the position ends one past the text.
    int32_t pos = 0;
    const QString drive = S(R"(C:\Music\Rock\a.mp3)");
    EXPECT_EQ(PathPart(drive, 0, pos), S("C"));
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(PathPart(drive, 1, pos), S("Music"));
    EXPECT_EQ(pos, 9);
    EXPECT_EQ(PathPart(drive, 2, pos), S("Rock"));
    EXPECT_EQ(PathPart(drive, 3, pos), S("a.mp3"));
    EXPECT_EQ(pos, drive.size() + 1);

    const QString share = S(R"(\\srv\sh\a)");
    // The position still holds the end of the drive path; part 0 starts afresh regardless and
    // leaves it on the "\" at 6.
    EXPECT_EQ(PathPart(share, 0, pos), S("srv"));
    EXPECT_EQ(pos, 6);
    EXPECT_EQ(PathPart(share, 1, pos), S("sh"));

    // Without a position the part is found by counting "\" from the first character.
    pos = 0;
    EXPECT_EQ(PathPart(S(R"(\Rock\Old\x)"), 2, pos), S("Old"));
    EXPECT_EQ(pos, 10);
    pos = 0;
    // A text with no delimiter has no part 0, and the position stays 0.
    EXPECT_EQ(PathPart(S("plain"), 0, pos), QString());
    EXPECT_EQ(pos, 0);
}
