/*
 * Checks how a sequence of records is split into runs of equal values and marked with start, end
 * and odd-group bits. The comparison is passed in, so field, template and throwing comparisons go
 * through the same function.
 */
#include "views/models/KXGroupMarks.h"
#include "views/models/KXListModel.h"

#include "ModelsTestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr uint8_t S = kxgmGroupStart, O = kxgmOddGroup, E = kxgmGroupEnd;

TEST(GroupMarksTest, RunsOfEqualValuesFormAlternatingGroups)
{
    TKXDataBase db;
    const TDBFieldIDList ids = AddSongs(db, {{"Кино", "а"}, {"Кино", "б"}, {"ДДТ", "в"}, {"Ария", "г"}, {"Ария", "д"}});
    const bool never = false;
    const auto all = [](int) { return true; };
    // Кино gives 0, E; ДДТ, a group of one, gives S | O | E; Ария gives S, 0. The outer edges stay
    // unmarked: no start on the first group, no end on the last.
    const std::vector<uint8_t> expected{0, E, S | O | E, S, 0};
    EXPECT_EQ(ComputeGroupMarks(ids, all, FieldGroupEqual(db, fkxArtist), never), expected);
    EXPECT_EQ(ComputeGroupMarks(ids, all, TemplateGroupEqual(db, "%2"), never), expected)
        << "a template column groups like the field it shows";
}

TEST(GroupMarksTest, HiddenEntriesTakeNoPartInGrouping)
{
    TKXDataBase db;
    // The hidden ДДТ between two Кино rows would split them into two groups if it counted.
    const TDBFieldIDList ids = AddSongs(db, {{"Кино", "а"}, {"ДДТ", "б"}, {"Кино", "в"}, {"Ария", "г"}});
    const bool never = false;
    // The result still has one mark per entry: hidden entry 1 gets 0, and the Кино group ends at
    // entry 2.
    const auto marks = ComputeGroupMarks(ids, [](int entry) { return entry != 1; }, FieldGroupEqual(db, fkxArtist), never);
    EXPECT_EQ(marks, (std::vector<uint8_t>{0, 0, E, S | O}));
}

TEST(GroupMarksTest, CaseCountsAndAComparisonThatRaisesStaysInTheGroup)
{
    TKXDataBase db;
    const TDBFieldIDList ids = AddSongs(db, {{"Кино", "а"}, {"КИНО", "б"}});
    const bool never = false;
    const auto all = [](int) { return true; };
    EXPECT_EQ(ComputeGroupMarks(ids, all, FieldGroupEqual(db, fkxArtist), never), (std::vector<uint8_t>{E, S | O}));
    const TGroupEqual raises = [](TDBFieldID, TDBFieldID) -> bool { throw std::runtime_error("сбой"); };
    EXPECT_EQ(ComputeGroupMarks(ids, all, raises, never), (std::vector<uint8_t>{0, 0}));
}

} // namespace
