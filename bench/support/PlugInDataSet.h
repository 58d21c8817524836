#pragma once
// A data set for the runs of the benchmarks: a fresh catalogue and the plug-ins the build
// delivered (its plug-ins folder), with settings in a folder of their own. Header only: the
// benchmarks that include it link the file-work layer, the support library does not.

#include "catalogue/KXDataBase.h"
#include "filework/KXPlugInManager.h"
#include "filework/KXViewServices.h"

#include <QTemporaryDir>

class TBenchDataSet : public TCustomKXDataSet
{
public:
    TBenchDataSet()
        : FManager(&FDataBase, FGuard.path())
    {
        FManager.LoadPlugIns(QStringLiteral(KORVEX_BINARY_DIR "/plugins"));
    }
    TKXDataBase& DataBase() const override { return FDataBase; }
    TKXPlugInManager& PluginManager() const override { return FManager; }

private:
    QTemporaryDir FGuard;
    mutable TKXDataBase FDataBase;
    mutable TKXPlugInManager FManager;
};
