#include "CatalogueBenchMain.h"

#include <QCoreApplication>
#include <QLocale>

#include <benchmark/benchmark.h>

int RunCatalogueBenchmarks(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
