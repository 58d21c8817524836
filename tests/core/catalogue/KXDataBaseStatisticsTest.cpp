// Statistics of item sets against figures worked out by hand, and the status templates.
#include "catalogue/KXDataBase.h"
#include "catalogue/KXDataBaseStatistics.h"
#include "items/KXFields.h"
#include "util/BroxTextUtils.h"

#include <gtest/gtest.h>

namespace {

// The figures are small enough to add by hand, and both SnapshotSumsAndAverages and
// StatusTemplates use the same three items.
class Statistics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sums are 6500000 bytes, 360.25 seconds, 641 for bit rates, 114150 for sample rates
        // and 355 for ratings. The times are exact in binary, so adding them brings no rounding.
        struct
        {
            uint32_t Size;
            double Time;
            int16_t BitRate;
            uint16_t SampleRate;
            uint8_t Rate;
        } const items[] = {{3000000, 200.5, 128, 44100, 255}, {2000000, 100.25, 192, 48000, 0},
                           {1500000, 59.5, 321, 22050, 100}};
        TKXMultiQueryParam q;
        for (const auto& item : items) {
            // The running count makes the paths distinct: 0.mp3, 1.mp3, 2.mp3.
            const TDBFieldID id = FDB.AddFile(QStringLiteral("C:\\%1.mp3").arg(FItems.size()), q);
            FDB.SetFileSize(id, item.Size);
            FDB.SetTime(id, item.Time);
            FDB.SetBitRate(id, item.BitRate);
            FDB.SetSampleRate(id, item.SampleRate);
            FDB.SetRate(id, item.Rate);
            FItems.push_back(id);
        }
    }
    TKXDataBase FDB;
    TDBFieldIDList FItems;
};

} // namespace

TEST_F(Statistics, SnapshotSumsAndAverages)
{
    const TKXDataBaseStatistics stats(FDB);
    const TKXDataBaseStatisticsSnapshot s = stats.Snapshot(FItems);
    EXPECT_EQ(s.ItemsCount, 3u);
    EXPECT_EQ(s.FilesSize, 6500000);
    EXPECT_DOUBLE_EQ(s.Duration, 360.25);
    // 641 / 3 is 213.67, so the average is cut and not rounded. The unrated item counts in the
    // rating's divisor too: 355 / 3 gives 118, not 355 / 2.
    EXPECT_EQ(s.BitRate, 213);     // 641 / 3
    EXPECT_EQ(s.SampleRate, 38050); // 114150 / 3
    EXPECT_EQ(s.Rate, 118);         // 355 / 3
    EXPECT_EQ(s.ItemsCount_Str, "3");
    EXPECT_EQ(s.FilesSize_Str, SizeToStr(6500000));
    // 360.25 seconds are six minutes and a quarter second, and the fraction is dropped.
    EXPECT_EQ(s.Duration_Str, "6:00");
    EXPECT_EQ(s.BitRate_Str, "213");
    EXPECT_EQ(s.Rate_Str, RateToStars(118));
    EXPECT_EQ(stats.FilesSizeOf(FItems), 6500000);
    EXPECT_EQ(stats.FilesSizeOf_Str(FItems), SizeToStr(6500000));

    // An empty set has no divisor, so the averages must come out as 0 without a division.
    const TKXDataBaseStatisticsSnapshot empty = stats.Snapshot({});
    EXPECT_EQ(empty.ItemsCount, 0u);
    EXPECT_EQ(empty.BitRate, 0);
    EXPECT_EQ(empty.ItemsCount_Str, "0");
}

TEST_F(Statistics, StatusTemplates)
{
    const TKXDataBaseStatistics stats(FDB);
    const TDBFieldIDList one{FItems[0]};
    const QString size = SizeToStr(6500000);
    // Second is the set the "&" values are taken from; null means there is none, and its count
    // then reads "0".
    struct TCase
    {
        const char* Template;
        const char* Title;
        const TDBFieldIDList* Second;
        QString Expected;
    };
    // Single slashes part a template into sections and a doubled one gives a slash, as "%%" gives
    // a percent sign. With "%7/&7" the sections join without a gap, so 3 and 1 read "31". In "/%1/
    // - /%7" an empty title also takes away the plain " - " behind it, leaving "3".
    const TCase cases[] = {
        {"%7 файлов (%2, %3)", "", nullptr, QStringLiteral("3 файлов (%1, 6:00)").arg(size)},
        {"%8", "", nullptr, RateToStars(118)},
        {"&7", "", nullptr, "0"},
        {"%7/&7", "", &one, "31"},
        {"/%1/ - /%7", "Rock", nullptr, "Rock - 3"},
        {"/%1/ - /%7", "", nullptr, "3"},
        {"%1: %6", "T", nullptr, ""},   // no "/": the last value (description) is empty
        {"100%% //%4", "", nullptr, "100% /213"},
        {"lead/%1/tail", "T", nullptr, "Ttail"}, // a leading plain section is dropped
        {"%9%5", "", nullptr, "38050"},
    };
    // Templates and titles are converted as UTF-8 because the table holds Cyrillic text in plain
    // char strings.
    for (const TCase& c : cases)
        EXPECT_EQ(stats.Format(FItems, c.Second, QString::fromUtf8(c.Template), QString::fromUtf8(c.Title), {}),
                  c.Expected)
            << c.Template;
}
