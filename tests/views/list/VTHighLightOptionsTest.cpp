#include "views/list/VTHighLightOptions.h"

#include <gtest/gtest.h>

namespace {

struct TMatchCase
{
    const char* Text;
    const char* What;
    bool CaseSens;
    bool FirstOnly;
    std::vector<int> Positions;
};

class HighLightMatchTest : public ::testing::TestWithParam<TMatchCase> {};

TEST_P(HighLightMatchTest, FindsThePositionsToHighlight)
{
    const TMatchCase& c = GetParam();
    EXPECT_EQ(FindHighLightMatches(QString::fromUtf8(c.Text), QString::fromUtf8(c.What), c.CaseSens, c.FirstOnly), c.Positions);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HighLightMatchTest,
    ::testing::Values(TMatchCase{"Кино", "", false, false, {}},                 // empty text never highlights
                      TMatchCase{"Кино и кино", "кино", false, false, {1, 8}},  // case-blind: every occurrence
                      TMatchCase{"Кино и кино", "кино", true, false, {8}},      // case-sensitive: exact case only
                      TMatchCase{"аааа", "аа", false, false, {1, 3}},           // overlaps are not counted twice
                      TMatchCase{"Мое кино", "кино", false, true, {}},          // first only: not at the start
                      TMatchCase{"кино кино", "кино", false, true, {1}}));      // first only: one match

TEST(HighLightOptionsTest, EmptyTextNeverNeedsHighlight)
{
    TVTHighLightOptions options(nullptr);
    options.SetNeedHighLight(true);
    EXPECT_FALSE(options.NeedHighLight());
    options.SetHighLightText("кино");
    EXPECT_TRUE(options.NeedHighLight());
    EXPECT_EQ(options.HighLightTextUpper(), "КИНО");
}

} // namespace
