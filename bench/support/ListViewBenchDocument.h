#pragma once
// What the list benchmarks share: a catalogue document of generated items, and the main that
// runs them under an offscreen application with the program's locale.
// Header-only: the support library links the engine alone, these benchmarks the views.

#include "CatalogueGenerator.h"
#include "views/document/KXDataSet.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

struct TGeneratedDocument
{
    QTemporaryDir Dir;
    std::unique_ptr<TKXDataSet> Document;
};

// Gives made a document of count generated items, added in path order in one batch; inBatch
// runs before the batch ends.
inline void FillGeneratedDocument(TGeneratedDocument& made, int count,
                                  const std::function<void(TKXDataBase&)>& inBatch = {})
{
    made.Document = std::make_unique<TKXDataSet>(made.Dir.filePath(QStringLiteral("plugin-init")));
    TKXDataBase& db = made.Document->DataBase();
    const TCatalogueGenerator generator(count);
    db.BeginUpdate();
    for (int index : generator.PathOrder())
        TCatalogueGenerator::AddTo(db, generator.Item(index));
    if (inBatch)
        inBatch(db);
    db.EndUpdate();
}

inline std::unique_ptr<TGeneratedDocument> MakeGeneratedDocument(int count,
                                                                  const std::function<void(TKXDataBase&)>& inBatch = {})
{
    auto made = std::make_unique<TGeneratedDocument>();
    FillGeneratedDocument(*made, count, inBatch);
    return made;
}

// prepare makes the shared data before the first benchmark, so no benchmark times it.
inline int ListViewBenchMain(int argc, char** argv, const std::function<void()>& prepare)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    benchmark::Initialize(&argc, argv);
    prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
