// The registry under bulk use: a .reg import with 100,000 values in one key, and eight
// processes writing 1,000 values each into one hive against one process writing all 8,000
// (the same writes; the ratio shows what sharing the hive costs, each write being one locked
// reload-and-replace of the file). Run with "--writer <hive> <prefix> <count>" the program is
// one such writer process.
#include "platform/Registry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

QString SelfPath;

int RunWriter(const QString& hiveFile, const QString& prefix, int count)
{
    TRegistryHive hive(hiveFile);
    TRegistry reg(hive);
    if (!reg.OpenKey(QStringLiteral("Software\\Bench"), true))
        return 1;
    for (int i = 0; i < count; ++i)
        reg.WriteString(prefix + QString::number(i), QStringLiteral("значение %1").arg(i));
    return 0;
}

QByteArray ManyValuesText(int count)
{
    QByteArray text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Bench]\r\n";
    for (int i = 0; i < count; ++i)
        text += "\"Value" + QByteArray::number(i) + "\"=\"text " + QByteArray::number(i) + "\"\r\n";
    return text;
}

void BM_ImportOfManyValuesInOneKey(benchmark::State& state)
{
    const QByteArray text = ManyValuesText(int(state.range(0)));
    for (auto _ : state) {
        QTemporaryDir dir;
        TRegistryHive hive(dir.filePath(QStringLiteral("registry.reg")));
        if (!hive.Import(text))
            state.SkipWithError("import failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportOfManyValuesInOneKey)->Arg(100000)->Unit(benchmark::kMillisecond);

// A key 512 levels deep (the bound) holding one value: the hive keeps one line for the chain,
// not one for every level (which made the file grow with the square of the depth).
void BM_ImportOfTheDeepestChain(benchmark::State& state)
{
    QByteArray text = "REGEDIT4\r\n[HKEY_CURRENT_USER";
    for (int i = 0; i < MaxRegKeyDepth; ++i)
        text += "\\Ключ" + QByteArray::number(i);
    text += "]\r\n\"v\"=\"1\"\r\n";
    qint64 hiveBytes = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        TRegistryHive hive(dir.filePath(QStringLiteral("registry.reg")));
        if (!hive.Import(text))
            state.SkipWithError("import failed");
        hiveBytes = QFileInfo(hive.FilePath()).size();
    }
    state.counters["reg_bytes"] = double(text.size());
    state.counters["hive_bytes"] = double(hiveBytes);
}
BENCHMARK(BM_ImportOfTheDeepestChain)->Unit(benchmark::kMillisecond);

// Seconds for `processes` writers of `each` values into one fresh hive.
double WritersSeconds(int processes, int each)
{
    QTemporaryDir dir;
    const QString hiveFile = dir.filePath(QStringLiteral("registry.reg"));
    QElapsedTimer timer;
    timer.start();
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int p = 0; p < processes; ++p) {
        writers.push_back(std::make_unique<QProcess>());
        writers.back()->start(SelfPath, {QStringLiteral("--writer"), hiveFile, QStringLiteral("p%1_").arg(p),
                                         QString::number(each)});
    }
    for (auto& writer : writers)
        writer->waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_EightWritersAgainstOne(benchmark::State& state)
{
    double one = 0, eight = 0;
    for (auto _ : state) {
        one += WritersSeconds(1, 8000);
        eight += WritersSeconds(8, 1000);
    }
    const double n = double(state.iterations());
    state.counters["one_process_s"] = one / n;
    state.counters["eight_processes_s"] = eight / n;
    state.counters["ratio"] = eight / one;
}
BENCHMARK(BM_EightWritersAgainstOne)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--writer") == 0)
        return RunWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), atoi(argv[4]));
    SelfPath = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
