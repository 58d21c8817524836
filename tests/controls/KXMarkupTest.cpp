/*
 * Checks how small markup, with bold, italic, underline and font colour tags, turns into rich
 * text. Most checks load the converted markup into a QTextDocument and compare what the document
 * then holds, so they pin what a reader sees and not the HTML string in between. RunsOf gives the
 * styled pieces and TextOf only the characters. Text from outside goes through EscapeMarkup before
 * it joins markup.
 */
#include "controls/KXMarkup.h"

#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

struct TRun {
    QString Text;
    bool Bold;
    bool Italic;
    bool Underline;
    QColor Color;
};

// The runs of text a rich-text view shows for the markup, with their styles.
QList<TRun> RunsOf(const QString& markup)
{
    QTextDocument document;
    document.setHtml(MarkupToRichText(markup));
    QList<TRun> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            // A run with no colour of its own gets an invalid QColor. Reading the brush of an
            // unset foreground would give black, which could not be told from a colour that was
            // set.
            const QColor color = format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color()
                                                                                  : QColor();
            runs.append({fragment.fragment().text(), format.fontWeight() >= QFont::Bold, format.fontItalic(),
                         format.fontUnderline(), color});
        }
    }
    return runs;
}

QString TextOf(const QString& markup)
{
    QTextDocument document;
    document.setHtml(MarkupToRichText(markup));
    return document.toPlainText();
}

} // namespace

TEST(KXMarkup, BoldWordThenPlainRest)
{
    const QList<TRun> runs = RunsOf(QStringLiteral("<b>Заменить</b> - «Кино»"));
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].Text, QStringLiteral("Заменить"));
    EXPECT_TRUE(runs[0].Bold);
    EXPECT_EQ(runs[1].Text, QStringLiteral(" - «Кино»"));
    EXPECT_FALSE(runs[1].Bold);
}

TEST(KXMarkup, TagsClosedInAnotherOrderStillEndTheirStyle)
{
    // The u tag closes before the inner b tag. Both styles must still cover just the middle words,
    // which gives four runs: plain, bold underlined, plain, italic.
    const QList<TRun> runs = RunsOf(QStringLiteral("на <u><b>Группа крови</u></b> и <i>всё</i>"));
    ASSERT_EQ(runs.size(), 4);
    EXPECT_TRUE(runs[1].Bold && runs[1].Underline);
    EXPECT_FALSE(runs[2].Bold || runs[2].Underline);
    EXPECT_TRUE(runs[3].Italic);
}

TEST(KXMarkup, ColourByNameOrHexadecimal)
{
    // In the $ form the first byte is blue, so $FF0000 must give pure blue, while #00ff00 reads as
    // red, green, blue.
    const struct {
        const char* Tag;
        QColor Expected;
    } cases[] = {
        {"<font color=clRed>", QColor(255, 0, 0)},
        {"<font color=\"navy\">", QColor(0, 0, 128)},
        {"<font color=#00ff00>", QColor(0, 255, 0)},
        {"<font color=$FF0000>", QColor(0, 0, 255)}, // $BBGGRR
    };
    for (const auto& entry : cases) {
        const QList<TRun> runs = RunsOf(QString::fromUtf8(entry.Tag) + QStringLiteral("цвет</font> нет"));
        ASSERT_EQ(runs.size(), 2) << entry.Tag;
        EXPECT_EQ(runs[0].Color, entry.Expected) << entry.Tag;
        // An invalid colour after the closing tag proves that the colour ended there.
        EXPECT_FALSE(runs[1].Color.isValid()) << entry.Tag;
    }
}

TEST(KXMarkup, OutsideTextAndUnknownTagsShowAsWritten)
{
    // A title from a tag that holds markup shows its letters and never turns bold.
    const QString title = QStringLiteral("<b>Ночь</b> & <script>x</script>");
    const QList<TRun> runs = RunsOf(QStringLiteral("Заменить это вхождение <b>") + EscapeMarkup(title) +
                                    QStringLiteral("</b>?"));
    // Three runs are the lead text, the whole title and the question mark. If the title's own
    // closing tag took effect, the bold would end early and the count would differ.
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[1].Text, title);
    EXPECT_TRUE(runs[1].Bold);

    EXPECT_EQ(TextOf(QStringLiteral("a <script>alert(1)</script> & b < c")),
              QStringLiteral("a <script>alert(1)</script> & b < c"));
    // Tags are dropped but entities are decoded, so an escaped &lt;y&gt; survives as visible text.
    EXPECT_EQ(MarkupToPlainText(QStringLiteral("<b>x</b> &lt;y&gt;")), QStringLiteral("x <y>"));
}

TEST(KXMarkup, LineBreaksStay)
{
    // HTML folds a raw newline into a space, so the conversion has to keep it as a break, just
    // like br.
    EXPECT_EQ(TextOf(QStringLiteral("<b>Заменить</b> a\n<b>на</b> b<br>c")),
              QStringLiteral("Заменить a\nна b\nc"));
}
