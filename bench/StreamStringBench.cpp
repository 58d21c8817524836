// Stream string throughput over an in-memory buffer: the catalogue stream writes and reads
// eleven of them per item, so a 100 000-item catalogue moves over a million per save or load.
#include "util/BroxStreamUtils.h"

#include <QBuffer>
#include <benchmark/benchmark.h>

namespace {

constexpr int StringsPerRound = 1000;

QString SampleText(qsizetype length)
{
    const QString pattern = QStringLiteral("Кино - Группа крови (1988) ");
    QString text;
    while (text.size() < length)
        text += pattern;
    return text.left(length);
}

void WriteStrings(benchmark::State& state)
{
    const QString text = SampleText(state.range(0));
    QByteArray storage;
    storage.reserve((6 + 2 * text.size()) * StringsPerRound);
    for (auto _ : state) {
        storage.clear();
        QBuffer buffer(&storage);
        buffer.open(QIODevice::WriteOnly);
        for (int i = 0; i < StringsPerRound; ++i)
            benchmark::DoNotOptimize(WriteStreamString(text, buffer));
    }
    state.SetBytesProcessed(state.iterations() * int64_t(storage.size()));
    state.SetItemsProcessed(state.iterations() * StringsPerRound);
}

void ReadStrings(benchmark::State& state)
{
    const QString text = SampleText(state.range(0));
    QByteArray storage;
    {
        QBuffer buffer(&storage);
        buffer.open(QIODevice::WriteOnly);
        for (int i = 0; i < StringsPerRound; ++i)
            WriteStreamString(text, buffer);
    }
    QString read;
    for (auto _ : state) {
        QBuffer buffer(&storage);
        buffer.open(QIODevice::ReadOnly);
        for (int i = 0; i < StringsPerRound; ++i)
            benchmark::DoNotOptimize(ReadStreamString(read, buffer));
    }
    state.SetBytesProcessed(state.iterations() * int64_t(storage.size()));
    state.SetItemsProcessed(state.iterations() * StringsPerRound);
}

} // namespace

// Typical field lengths: a short title, a file path, a long comment or lyrics.
BENCHMARK(WriteStrings)->Arg(16)->Arg(120)->Arg(4096);
BENCHMARK(ReadStrings)->Arg(16)->Arg(120)->Arg(4096);

BENCHMARK_MAIN();
