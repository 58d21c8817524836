#include "catalogue/KXDictionaryOrder.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace {

// Whatever the quick order tells must be what the collator says.
void ExpectAgrees(const QString& a, const QString& b)
{
    PrepareQuickDictionaryOrder();
    const int quick = QuickDictionaryOrder(a, b);
    if (quick == KXOrderUnknown)
        return;
    EXPECT_EQ(quick, CollateDictionaryValues(a, b)) << a.toStdString() << " / " << b.toStdString();
    EXPECT_EQ(QuickDictionaryOrder(b, a), -quick) << b.toStdString() << " / " << a.toStdString();
}

} // namespace

// Neighbours as a sorted dictionary holds them: a difference in letters, digits or spaces of
// different weight is told without the collator, and agrees with it.
TEST(KXDictionaryOrder, CommonNeighboursAreToldWhereTheyFirstDiffer)
{
    const std::pair<QString, QString> told[] = {
        {u"Альбом 1"_qs, u"Альбом 2"_qs},
        {u"Кино"_qs, u"Кино (концерт)"_qs},
        {u"Ария"_qs, u"Браво"_qs},
        {u"Аквариум - Равноденствие"_qs, u"Аквариум - Радио Африка"_qs},
        {u"ABBA - Arrival"_qs, u"ABBA - Waterloo"_qs},
        {u"Земфира"_qs, u"Zемфира"_qs}, // Cyrillic before Latin
        {u"1984"_qs, u"Ария"_qs},
        {u"Рок н ролл"_qs, u"Рок-н-ролл"_qs},
        {u"Чайка"_qs, u"Чайф"_qs}, // й is a letter of its own
        {u"Чаи"_qs, u"Чай"_qs},
    };
    PrepareQuickDictionaryOrder();
    for (const auto& [a, b] : told) {
        ASSERT_NE(QuickDictionaryOrder(a, b), KXOrderUnknown) << a.toStdString() << " / " << b.toStdString();
        EXPECT_EQ(QuickDictionaryOrder(a, b), -1) << a.toStdString() << " / " << b.toStdString();
        ExpectAgrees(a, b);
    }
    EXPECT_EQ(QuickDictionaryOrder(u"Ария", u"Ария"), 0);
}

// Differences the first unit cannot tell alone go to the collator: case only, ё and е,
// combining marks (a contraction with the unit before), surrogates, ignorable units.
TEST(KXDictionaryOrder, DifferencesBelowTheLettersAreLeftToTheCollator)
{
    const std::pair<QString, QString> unknown[] = {
        {u"Кино"_qs, u"кино"_qs},
        {u"abc"_qs, u"ABC"_qs},
        {u"Ёлка"_qs, u"Елка"_qs},
        {u"ёж"_qs, u"еда"_qs},
        {u"Чаи\u0306ф"_qs, u"Чаиф"_qs},   // и with a combining breve is й
        {u"Чаи\u0306ф"_qs, u"Чайф"_qs},
        {u"ноты 𝄞"_qs, u"ноты 𝄟"_qs},      // surrogates
        {u"a"_qs, u"a\u00AD"_qs},          // a soft hyphen weighs nothing
        {u"L\u00B7L"_qs, u"LLL"_qs},       // a middle dot after L is weighed with it
    };
    PrepareQuickDictionaryOrder();
    for (const auto& [a, b] : unknown) {
        EXPECT_EQ(QuickDictionaryOrder(a, b), KXOrderUnknown) << a.toStdString() << " / " << b.toStdString();
        EXPECT_EQ(QuickDictionaryOrder(b, a), KXOrderUnknown) << b.toStdString() << " / " << a.toStdString();
    }
}

// Random values over letters, digits, punctuation and the units that collate with their
// neighbours: every pair the quick order tells, it tells as the collator does.
TEST(KXDictionaryOrder, RandomValuesAgreeWithTheCollator)
{
    const QString alphabet = u"аАбБеЕёЁиИйЙяЯzZaA09 -.,()'!\u0306\u0308\u00B7\u00ADLl"_qs + QChar(0xD834) + QChar(0xDD1E);
    std::mt19937 random(7);
    const auto value = [&] {
        QString s;
        const int length = int(random() % 6);
        for (int i = 0; i < length; ++i)
            s += alphabet[qsizetype(random() % uint32_t(alphabet.size()))];
        return s;
    };
    PrepareQuickDictionaryOrder();
    int told = 0;
    for (int i = 0; i < 20000; ++i) {
        const QString a = value();
        QString b = a.left(qsizetype(random() % uint32_t(a.size() + 1))) + value(); // shares a start
        told += QuickDictionaryOrder(a, b) != KXOrderUnknown;
        ExpectAgrees(a, b);
    }
    EXPECT_GT(told, 5000); // the quick order does take most pairs
}
