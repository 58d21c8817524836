#include "browse/KXFilters.h"
#include "catalogue/KXDataBase.h"
#include "util/KXError.h"

#include <gtest/gtest.h>

// A backtracking pattern stays inside each match's own limits but costs milliseconds per item:
// over a large catalogue the pass as a whole must stop, naming the filter and the pattern.
TEST(FilterPassBudget, ABacktrackingPatternStopsThePassAndANewPassStartsAfresh)
{
    TKXDataBase db;
    std::vector<TDBFieldID> items;
    for (int i = 0; i < 1000; ++i) {
        TKXMultiQueryParam query;
        items.push_back(db.AddFile(QStringLiteral("C:\\m\\%1.mp3").arg(i), query));
        db.SetTitle(items.back(), QString(40, u'a') + u'b');
    }
    TKXFilter filter(QStringLiteral("Медленный"));
    filter.AddFrame(fkxTitle, QStringLiteral("^(a+)+$"), 0, 0, 0, 0, fmoRegExp, true, false);
    filter.SetRegExpPassBudget(std::chrono::milliseconds(200)); // a few dozen of these items
    filter.Refresh();
    int evaluated = 0;
    QString error;
    try {
        for (TDBFieldID id : items) {
            filter.Calculate(db, id);
            ++evaluated;
        }
    } catch (const EKXError& e) {
        error = e.Message();
    }
    EXPECT_LT(evaluated, int(items.size()));
    EXPECT_TRUE(error.contains(QStringLiteral("Медленный"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("^(a+)+$"))) << error.toStdString();
    // The rest of the pass stops at once, before matching anything.
    EXPECT_THROW(filter.Calculate(db, items.back()), EKXError);

    // Refresh begins a new pass with the whole budget.
    filter.Refresh();
    EXPECT_NO_THROW(filter.Calculate(db, items.front()));

    // A cheap pattern goes through every item of a pass.
    TKXFilter cheap(QStringLiteral("Быстрый"));
    cheap.AddFrame(fkxTitle, QStringLiteral("b$"), 0, 0, 0, 0, fmoRegExp, true, false);
    cheap.SetRegExpPassBudget(std::chrono::milliseconds(200));
    cheap.Refresh();
    for (TDBFieldID id : items)
        ASSERT_TRUE(cheap.Calculate(db, id));
}
