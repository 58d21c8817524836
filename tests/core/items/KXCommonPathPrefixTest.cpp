#include "items/KXPathOrder.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// The common start worked out one folded unit at a time, the plain way.
qsizetype FoldedUnitsAlike(const QString& a, const QString& b)
{
    const QString fa = FoldPath(a), fb = FoldPath(b);
    qsizetype i = 0;
    while (i < fa.size() && i < fb.size() && fa[i] == fb[i])
        ++i;
    return i;
}

void ExpectPrefix(const QString& a, const QString& b, qsizetype expected)
{
    EXPECT_EQ(CommonPathPrefix(a, b), expected) << a.toStdString() << " / " << b.toStdString();
    EXPECT_EQ(CommonPathPrefix(b, a), expected) << b.toStdString() << " / " << a.toStdString();
}

} // namespace

TEST(KXCommonPathPrefix, DifferenceAtEveryPlaceOfTheBlocks)
{
    const QString base = QStringLiteral(u"D:\\Музыка\\Ария\\01 Штиль.mp3");
    for (qsizetype at = 0; at < base.size(); ++at) {
        QString changed = base;
        changed[at] = QChar(u'#');
        ExpectPrefix(base, changed, at);
        ExpectPrefix(base, base.left(at), at); // one path is the start of the other
    }
    ExpectPrefix(base, base, base.size());
    ExpectPrefix(QString(), base, 0);
}

TEST(KXCommonPathPrefix, CaseOnlyDifferencesAreAlike)
{
    struct Case
    {
        const char16_t* A;
        const char16_t* B;
    };
    const Case cases[] = {
        {u"C:\\Music\\ABBA\\Waterloo.mp3", u"c:\\music\\abba\\waterloo.MP3"},
        {u"D:\\МУЗЫКА\\ЁЛКА\\Прощай.flac", u"d:\\музыка\\ёлка\\прощай.FLAC"},
        {u"D:\\Музыка\\Ёлка\\Прощай.flac", u"D:\\Музыка\\Елка\\Прощай.flac"}, // Ё is not Е
        {u"D:\\Музыка\\Ёлка\\Прощай.flac", u"D:\\Музыка\\ёлка\\Прощай.flac"},
        {u"E:\\ÀÉÎ\\ÕÜ.ogg", u"e:\\àéî\\õü.ogg"},
        {u"E:\\ΣΊΣΥΦΟΣ\\x", u"e:\\σίσυφος\\X"},
        {u"ABCDEFGH", u"abcdefgX"},   // a case difference in the same block as a real one
        {u"abcdefgh1", u"ABCDEFGH2"}, // case differences in every unit of a block
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf16(c.A), b = QString::fromUtf16(c.B);
        ExpectPrefix(a, b, FoldedUnitsAlike(a, b));
    }
    EXPECT_EQ(CommonPathPrefix(u"C:\\Music\\ABBA\\Waterloo.mp3", u"c:\\music\\abba\\waterloo.MP3"), 26);
    EXPECT_EQ(CommonPathPrefix(u"ABCDEFGH", u"abcdefgX"), 7);
}

TEST(KXCommonPathPrefix, SurrogatesCompareUnitByUnit)
{
    // 𝄞 (U+1D11E) and 𝄟 (U+1D11F) share their high unit; 😀 (U+1F600) does not.
    const QString clef = QStringLiteral(u"F:\\ноты\\𝄞.mid");
    QString other = clef;
    other[9] = QChar(char16_t(0xDD1F)); // 𝄟
    ExpectPrefix(clef, other, 9);
    ExpectPrefix(clef, QStringLiteral(u"F:\\ноты\\😀.mid"), 8);
    ExpectPrefix(clef, QStringLiteral(u"f:\\НОТЫ\\𝄞.MID"), clef.size());
    // A lone surrogate unit stays as it is.
    ExpectPrefix(QString(QChar(char16_t(0xD834))), QString(QChar(char16_t(0xD835))), 0);
}

TEST(KXCommonPathPrefix, PrintsOfAPathAndOfItsFoldedFormAgreeAtEveryPlace)
{
    for (const QString& path : {QStringLiteral(u"D:\\МУЗЫКА\\Ёлка\\ΣΊΣ 𝄞.Mp3"), QStringLiteral("ab"), QString()}) {
        const QString folded = FoldPath(path);
        for (qsizetype at = 0; at <= path.size() + 1; ++at)
            EXPECT_EQ(PathPrint(path, at), FoldedPathPrint(folded, at)) << at;
    }
}
