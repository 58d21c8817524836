/*
 * Runs the registered benchmarks under a fixed locale and thread cap, and holds their results
 * against the caller's targets. The reporter passes each batch of runs on to the normal console
 * table and collects a verdict line for each match, which is printed only after all the benchmarks
 * have finished.
 */
#include "CatalogueBenchMain.h"

#include "util/KXTaskGroup.h"

#include <QCoreApplication>
#include <QLocale>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

class TTargetReporter : public benchmark::ConsoleReporter
{
public:
    explicit TTargetReporter(const std::vector<TBenchTarget>& Targets) : FTargets(Targets) {}

    void ReportRuns(const std::vector<Run>& Runs) override
    {
        // rfind from position 0 is a prefix test, so a target named "Load" also covers "Load/8",
        // and one run can match several targets.
        for (const Run& run : Runs)
            for (const TBenchTarget& target : FTargets)
                if (run.benchmark_name().rfind(target.Name, 0) == 0)
                    Keep(run, target);
        ConsoleReporter::ReportRuns(Runs);
    }

    void PrintTargets() const
    {
        for (const std::string& line : FLines)
            std::printf("%s\n", line.c_str());
    }

private:
    void Keep(const Run& R, const TBenchTarget& Target)
    {
        double value = 0;
        std::string what = R.benchmark_name();
        if (Target.Counter.empty()) {
            // The adjusted time is in the run's own unit; dividing by the multiplier gives
            // seconds, so 250 ms becomes 0.25.
            value = R.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(R.time_unit);
            what += ": " + std::to_string(value) + " s (target at most " + std::to_string(Target.AtMost) + " s)";
        } else {
            const auto found = R.counters.find(Target.Counter);
            // A run without the named counter yields no verdict line.
            if (found == R.counters.end())
                return;
            value = found->second.value;
            what += " " + Target.Counter + ": " + std::to_string(value) + " (target at most "
                + std::to_string(Target.AtMost) + ")";
        }
        FLines.push_back(what + (value <= Target.AtMost ? "" : "  -- MISSED"));
    }

    // Held by reference, so the target list must outlive the reporter.
    const std::vector<TBenchTarget>& FTargets;
    std::vector<std::string> FLines;
};

} // namespace

int RunCatalogueBenchmarks(int argc, char** argv, const std::vector<TBenchTarget>& Targets)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    TKXTaskGroup::LimitMachineThreads(4);
    benchmark::Initialize(&argc, argv);
    TTargetReporter reporter(Targets);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintTargets();
    benchmark::Shutdown();
    return 0;
}
