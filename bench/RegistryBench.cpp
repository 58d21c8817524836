// The registry under the main window's load: settings read at start and some seventy values
// written at exit, each write one atomic replacement of the hive file, in a hive the size of
// the first-run defaults and the list states (a few hundred keys).
#include "platform/Registry.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void FillHive(TRegistryHive& hive)
{
    hive.Modify([](TRegKey& root) {
        for (int k = 0; k < 300; ++k) {
            TRegKey& key = root.FindOrCreate(SplitRegPath(QStringLiteral("HKEY_CURRENT_USER\\Software\\BROX\\Korvex\\K%1").arg(k)));
            for (int v = 0; v < 10; ++v)
                key.SetValue(TRegValue::String(QStringLiteral("Value%1").arg(v), QStringLiteral("Текст значения %1").arg(v)));
        }
        return true;
    });
}

void BM_SaveConfigWrites(benchmark::State& state)
{
    QTemporaryDir dir;
    TRegistryHive hive(dir.filePath(QStringLiteral("registry.reg")));
    FillHive(hive);
    TRegistry reg(hive);
    reg.OpenKey(QStringLiteral("Software\\BROX\\Korvex"), true);
    for (auto _ : state)
        for (int i = 0; i < 70; ++i)
            reg.WriteString(QStringLiteral("Setting%1").arg(i), QString::number(i));
}
BENCHMARK(BM_SaveConfigWrites)->Unit(benchmark::kMillisecond);

void BM_ReadsOfAnUnchangedHive(benchmark::State& state)
{
    QTemporaryDir dir;
    TRegistryHive hive(dir.filePath(QStringLiteral("registry.reg")));
    FillHive(hive);
    TRegistry reg(hive);
    reg.OpenKey(QStringLiteral("Software\\BROX\\Korvex\\K150"), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(reg.ReadString(QStringLiteral("Value5")));
}
BENCHMARK(BM_ReadsOfAnUnchangedHive)->Unit(benchmark::kMicrosecond);

void BM_ReloadAfterAnotherWriter(benchmark::State& state)
{
    QTemporaryDir dir;
    TRegistryHive hive(dir.filePath(QStringLiteral("registry.reg")));
    TRegistryHive other(dir.filePath(QStringLiteral("registry.reg")));
    FillHive(hive);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        other.SetValue(QStringLiteral("HKEY_CURRENT_USER\\Software\\X"), TRegValue::Dword(QStringLiteral("n"), uint32_t(++n)));
        state.ResumeTiming();
        benchmark::DoNotOptimize(hive.Value(QStringLiteral("HKEY_CURRENT_USER\\Software\\X"), QStringLiteral("n")));
    }
}
BENCHMARK(BM_ReloadAfterAnotherWriter)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
