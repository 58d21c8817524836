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
                      TMatchCase{"кино кино", "кино", false, true, {1}},        // first only: one match
                      // upper-casing "ﬁ" gives two letters: positions still count the text's own
                      TMatchCase{"ﬁнал Кино", "кино", false, false, {6}}));

struct TSpanCase
{
    std::vector<int> Matches;
    int Length;
    int Visible;
    std::vector<std::pair<int, int>> Spans; // {start, length}
};

class HighLightSpanTest : public ::testing::TestWithParam<TSpanCase> {};

TEST_P(HighLightSpanTest, KeepsOnlyWhatShowsBeforeTheEllipsis)
{
    const TSpanCase& c = GetParam();
    std::vector<std::pair<int, int>> spans;
    for (const THighLightSpan& span : VisibleHighLightSpans(c.Matches, c.Length, c.Visible))
        spans.emplace_back(span.Start, span.Length);
    EXPECT_EQ(spans, c.Spans);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HighLightSpanTest,
    ::testing::Values(TSpanCase{{1, 8}, 4, 11, {{0, 4}, {7, 4}}}, // the whole text shows
                      TSpanCase{{1, 8}, 4, 9, {{0, 4}, {7, 2}}},  // a match cut by the ellipsis
                      TSpanCase{{1, 8}, 4, 7, {{0, 4}}},          // a match wholly behind it
                      TSpanCase{{3}, 2, 0, {}}));                 // nothing shows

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
