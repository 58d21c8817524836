/*
 * Pins the rules for catalogue fields: their template characters, captions, units and value
 * classes, how a template is searched for a field, and the conversion between ratings and stars.
 * The functions are called directly with literal inputs, so the tests share no state of their own.
 * Field codes appear as plain numbers in several places, so renumbering fields makes these tests
 * fail.
 */
#include "items/KXFields.h"
#include "util/KXError.h"

#include <gtest/gtest.h>

#include <set>

TEST(KXFields, TemplateCharactersAreExactInversesOverTheSeventyFields)
{
    int withChar = 0;
    std::set<QChar> seen;
    for (int code = 0; code < KXFieldCount; ++code) {
        const auto field = static_cast<TFields>(code);
        QChar c;
        try {
            // There are three outcomes: a throw means the field is barred from templates, a null
            // character means it has none, and any other character must be new and lead back to
            // the same field.
            c = FieldToTemplateChar(field);
        } catch (const EKXError&) {
            continue;
        }
        if (c.isNull())
            continue;
        ++withChar;
        EXPECT_TRUE(seen.insert(c).second) << "character used twice: " << c.toLatin1();
        EXPECT_EQ(TemplateCharToField(c), field) << code;
    }
    EXPECT_EQ(withChar, 70);
    EXPECT_EQ(TemplateCharToField(u'f'), fkxFileName);
    EXPECT_EQ(TemplateCharToField(u'x'), fkxDriveName);
    EXPECT_EQ(FieldToTemplateChar(fkxFileName), u'f');
    EXPECT_EQ(FieldToTemplateChar(fkxDriveName), u'x');
}

TEST(KXFields, TemplateCharacterErrors)
{
    for (TFields field : {fkxHiden, fkxNL, fkxNull})
        EXPECT_TRUE(FieldToTemplateChar(field).isNull()) << int(field);
    for (TFields field : {fkxExist, fkxCustMark, fkxAbsIndex, fkxAbsPath, fkxCUEShift})
        EXPECT_THROW(FieldToTemplateChar(field), EKXError) << int(field);
    try {
        FieldToTemplateChar(fkxAbsIndex);
        FAIL();
    } catch (const EKXError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Абслютный индекс базы - Недопустимое для использования в шаблоне поле"));
    }
    try {
        TemplateCharToField(u'ж');
        FAIL();
    } catch (const EKXError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("\"ж\" - Недопустимый для шаблона символ"));
    }
}

TEST(KXFields, CaptionsStripTheFlagBitAndCoverListKinds)
{
    // Bit 0x80 is a flag on top of the code: 0x80 | 21 is 149, which is looked up as 21, the
    // title.
    EXPECT_EQ(FieldCaption(0x80 | 21), QStringLiteral("Название композиции"));
    EXPECT_EQ(FieldCaption(77), QStringLiteral("error"));
    EXPECT_EQ(FieldCaption(78), QStringLiteral("Полное содержимое базы данных"));
    EXPECT_EQ(FieldCaption(90), QStringLiteral("Пользовательский фильтр"));
    EXPECT_EQ(FieldCaption(91), QString());
    EXPECT_EQ(FieldUnitSuffix(static_cast<TFields>(0x80 | fkxBitRate)), QStringLiteral("kbps"));
    EXPECT_EQ(FieldUnitSuffix(fkxTitle), QString());
}

TEST(KXFields, ValueClassesAndSmallConversions)
{
    EXPECT_EQ(FieldOrNull(-3), fkxNull);
    EXPECT_EQ(FieldOrNull(21), fkxTitle);
    EXPECT_EQ(StripFieldFlag(0x80 | fkxGenre), fkxGenre);
    const std::set<int> ints{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 54, 55};
    for (int code = 0; code <= fkxNull; ++code) {
        const auto field = static_cast<TFields>(code);
        const TFieldDataType expected =
            ints.count(code) ? fdtInt : (code >= 49 && code <= 53 ? fdtDate : fdtString);
        EXPECT_EQ(FieldDataType(field), expected) << code;
    }
    EXPECT_EQ(FieldDataType(fkxHotPoint), fdtDate);
    EXPECT_EQ(FieldDataType(fkxBPM), fdtString);
}

TEST(KXFields, TemplateUsesField)
{
    struct Case { TFields field; const char16_t* templ; bool uses; };
    // A reference is % or & followed by the field's character, or % with a bracketed format in
    // between: in %(0.2)n the n is the track.
    const Case cases[] = {
        {fkxTrack, u"%(0.2)n. %1", true},
        {fkxTrack, u"%1 - %(0.2)n", true},       // padded reference last
        {fkxTitle, u"%(0.2)n. %1", true},
        {fkxTitle, u"&1", true},
        {fkxArtist, u"%1", false},
        {fkxTitle, u"%", false},
        {fkxTrack, u"%(0.2n", false},            // too short for the padded form
        {fkxLastPlayedTime, u"Проигран раз - %g: ($()m последний раз)", false},
        {fkxAbsPath, u"%p", false},              // a field that templates may not use
    };
    for (const Case& c : cases)
        EXPECT_EQ(TemplateUsesField(c.field, QString::fromUtf16(c.templ)), c.uses)
            << QString::fromUtf16(c.templ).toStdString();
    // fkxHiden has a null template character, so a null character in the text must not be taken
    // for a reference to it.
    EXPECT_FALSE(TemplateUsesField(fkxHiden, QStringLiteral("%") + QChar(0) + u'1'));
}

TEST(KXFields, FieldSets)
{
    // The set keeps the array's order and its repeats, hence size 3. FieldSetInclude adds a field
    // at the end, and only when it is absent.
    TFieldSet set = FieldSetFromArray({fkxTitle, fkxArtist, fkxTitle});
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(FieldSetIndexOf(set, fkxArtist), 1);
    EXPECT_EQ(FieldSetIndexOf(set, fkxAlbum), -1);
    FieldSetInclude(set, fkxArtist);
    EXPECT_EQ(set, FieldSetFromArray({fkxTitle, fkxArtist, fkxTitle}));
    FieldSetInclude(set, fkxAlbum);
    EXPECT_EQ(set.back(), fkxAlbum);
}

TEST(KXFields, DisplayOrder)
{
    EXPECT_EQ(FieldDisplayOrder().size(), 64u);
    EXPECT_EQ(FieldDisplayIndex(fkxTitle), 0);
    EXPECT_EQ(FieldDisplayIndex(fkxBrokenLink), 63);
    EXPECT_EQ(FieldDisplayIndex(fkxExist), -1);
    EXPECT_EQ(StringsPerItem(), 11);
}

TEST(KXFields, Stars)
{
    // The test run pins the Russian locale, so the separator is a comma.
    EXPECT_EQ(RateToStars(0), QStringLiteral("0"));
    // One star is 51 rating steps, 255 / 5. 128 / 51 is about 2.51 and shows as 2,5, but 2.5 * 51
    // = 127.5 comes back as 127, so 128 does not survive a round trip.
    EXPECT_EQ(RateToStars(51), QStringLiteral("1"));
    EXPECT_EQ(RateToStars(128), QStringLiteral("2,5"));
    EXPECT_EQ(RateToStars(255), QStringLiteral("5"));
    EXPECT_EQ(StarsToRate(QStringLiteral("5")), 255);
    EXPECT_EQ(StarsToRate(QStringLiteral("2.5")), 127);
    EXPECT_EQ(StarsToRate(QStringLiteral("2,5")), 127);
    EXPECT_EQ(StarsToRate(QStringLiteral("0")), 0);
    for (const char* bad : {"5.1", "-1", "inf", "nan", "пять", ""})
        EXPECT_THROW(StarsToRate(QString::fromUtf8(bad)), EKXError) << bad;
    try {
        StarsToRate(QStringLiteral("5.1"));
    } catch (const EKXError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Недопустимое значение для оценки."));
    }
    // Whole stars, the multiples of 51, do come back unchanged.
    for (int rate = 0; rate <= 255; rate += 51)
        EXPECT_EQ(StarsToRate(RateToStars(uint8_t(rate))), rate);
}
