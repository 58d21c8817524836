// Find/replace rules that multiply a text: seven plain rules that each turn one letter into
// ten would ask for 10^7 times the text. The set stops with an error at the growth bound
// (KXTextGrowth.h) instead, after building at most one bounded result per rule; the same
// rules on a text they leave short run at the ordinary speed.
#include "util/KXError.h"
#include "util/KXFindReplaceRules.h"
#include "util/KXFindReplaceSet.h"

#include <benchmark/benchmark.h>

namespace {

TFindReplaceSet GrowingRules(TFRExFlags flags)
{
    TFindReplaceSet set;
    for (int i = 0; i < 7; ++i)
        set.Add(QStringLiteral("a"), QStringLiteral("aaaaaaaaaa"), flags);
    return set;
}

void GrowingRulesStopAtTheBound(benchmark::State& state)
{
    const TFindReplaceSet set = GrowingRules(TFRExFlags(state.range(0)));
    const TFindReplaceRules rules(set);
    const QString text = QStringLiteral("Альбом a, трек a, исполнитель a");
    bool stopped = false;
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(rules.Apply(text));
        } catch (const EKXError&) {
            stopped = true;
        }
    }
    state.counters["stopped"] = stopped ? 1 : 0;
}
BENCHMARK(GrowingRulesStopAtTheBound)->Arg(0)->Arg(frRegExp)->Unit(benchmark::kMillisecond);

void RulesOnAFieldText(benchmark::State& state)
{
    const TFindReplaceSet set = GrowingRules(TFRExFlags(state.range(0)));
    const TFindReplaceRules rules(set);
    const QString text = QStringLiteral("Альбом без той буквы, трек 7");
    for (auto _ : state)
        benchmark::DoNotOptimize(rules.Apply(text));
}
BENCHMARK(RulesOnAFieldText)->Arg(0)->Arg(frRegExp)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
