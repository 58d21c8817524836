/*
 * Renders template strings against one catalogued file and compares the exact text that comes out.
 * The first test fills fields through the catalogue's setters and shows the syntax by example,
 * through the catalogue itself and through a template compiled beforehand. The second takes
 * FieldAsString as its reference and walks the field codes, holding the one-character form of each
 * nameable field to that text.
 */
#include "catalogue/KXDataBaseTemplates.h"

#include "util/KXError.h"

#include <gtest/gtest.h>

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(CatalogueTemplates, RenderTheCataloguesFieldTexts)
{
    TKXDataBase db;
    TKXMultiQueryParam q;
    const TDBFieldID id = db.AddFile(S("C:\\Music\\05 song.mp3"), q);
    EXPECT_EQ(db.Format(db.FM3UTitleFmtStr, id), S("05 song"));
    db.SetArtist(id, S("the Artist"));
    db.SetTitle(id, S("Title <1>"));
    db.SetTrack(id, S("5/12"));
    db.SetComment(id, S("first\r\nsecond"));
    db.SetPlayCount(id, 3);
    EXPECT_EQ(db.Format(db.FM3UTitleFmtStr, id), S("the Artist - Title <1>"));
    // The track "5/12" is cut to 5 and padded to two digits, &2 is the artist's first letter in
    // upper case, and %6 stops at the comment's first line break.
    EXPECT_EQ(db.Format(S("%(0.2)n. &2 %6 [%e] %o"), id), S("05. T first [mp3] Music"));
    EXPECT_EQ(db.Format(S("Проигран раз - %g: ($()m последний раз)"), id),
              S("Проигран раз - 3 (") + FormatDateTime(QString(), 0) + S(" последний раз)"));
    // The album is empty and the colons leave no trace, so the literal " - " and the title remain.
    EXPECT_EQ(db.FormatWOSection(S(":%3: - :%1"), id), S(" - Title <1>"));
    // Only the field's value is escaped; the markup of the template passes through.
    EXPECT_EQ(db.FormatWOSectionHTMLConvert(S("<b>%1</b>"), id), S("<b>Title &lt;1&gt;</b>"));
    EXPECT_THROW(db.Format(S("%Ж"), id), EKXError);

    const TKXTemplate compiled(S("%2|%f"));
    EXPECT_EQ(compiled.Render(TKXDataBaseFields(db), id), S("the Artist"));
}

TEST(CatalogueTemplates, EveryFieldCharacterGivesTheFieldsSingleLineText)
{
    TKXDataBase db;
    TKXMultiQueryParam q;
    const TDBFieldID id = db.AddFile(S("C:\\Music\\Альбом\\07 песня.flac"), q);
    db.SetArtist(id, S("artist"));
    db.SetAlbum(id, S("album"));
    db.SetTitle(id, S("title\rwith CR"));
    db.SetTrack(id, S("7/12"));
    db.SetComment(id, S("comment\r\nsecond line"));
    db.SetGenre(id, S("Rock"));
    db.SetAdditional1(id, S("one\rtwo"));
    db.SetAdditional2(id, S("three\rfour"));
    db.SetLirics(id, S("la\rla"));
    db.SetArtistComment(id, S("about\rmore"));
    db.SetPlayCount(id, 3);
    db.SetBitRate(id, 320);
    db.SetRate(id, 200);
    db.SetTime(id, 245);
    db.SetFileSize(id, 1536);
    db.SetUserFlag(id, true);
    for (int code = 0; code < KXFieldCount; ++code) {
        const auto field = TFields(code);
        QChar c;
        try {
            c = FieldToTemplateChar(field);
        } catch (const EKXError&) {
            continue; // a field that templates may not name
        }
        // A null character is the second way, beside the exception, to learn that a field has no
        // template character.
        if (c.isNull())
            continue;
        const QString text = db.FieldAsString(field, id, true);
        EXPECT_EQ(db.FormatWOSection(QStringLiteral("%") + c, id), text) << code;
        if (c != u'&') // "&&" is an ampersand, not the first letter of the skip count
            EXPECT_EQ(db.FormatWOSection(QStringLiteral("&") + c, id), text.left(1).toUpper()) << code;
    }
}
