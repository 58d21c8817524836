#include "items/KXPathOrder.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

// Unit by unit: surrogates stay as they are, everything else takes its case folding.
QString FoldedByUnits(const QString& path)
{
    QString folded = path;
    for (QChar& c : folded)
        if (!c.isSurrogate())
            c = c.toCaseFolded();
    return folded;
}

} // namespace

// Paths fold the same whether their units come in runs of ASCII, mixed with Cyrillic and
// other letters, or at the ends of eight-unit blocks; the units next to A..Z stay.
TEST(KXPathOrder, FoldingMatchesTheFoldingOfEachUnit)
{
    const QString pieces[] = {
        QStringLiteral("C:\\MUSIC\\"), QStringLiteral("@AZ[`az{"), QStringLiteral("Кино"), QStringLiteral("ЁЖИК"),
        QStringLiteral("ÄÖÜ"), QString(QChar(0x7F)) + QChar(0x80), QString::fromUtf16(u"\U0001F3B5"), QStringLiteral("Ǆ"),
        QStringLiteral("01234 - Song.MP3"),
    };
    QString path;
    for (int round = 0; round < 40; ++round) {
        path += pieces[(round * 7) % std::size(pieces)];
        for (qsizetype length = 0; length <= path.size(); ++length) {
            const QString part = path.left(length);
            TFoldedKey buffer;
            ASSERT_EQ(FoldPathInto(part, buffer).toString(), FoldedByUnits(part)) << part.toStdString();
        }
    }
    EXPECT_EQ(FoldPath(u"D:\\Музыка\\ABC.Mp3"), QStringLiteral("d:\\музыка\\abc.mp3"));
}
