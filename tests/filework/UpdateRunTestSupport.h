#pragma once
// A catalogue document for the update runs: a catalogue, a plug-in manager that loads the
// delivered plug-in from a folder of the test's own, and the document's templates; and the
// helpers that run a worker to its end while the main thread answers its calls.

#include "catalogue/KXDataBase.h"
#include "filework/KXPlugInManager.h"
#include "filework/KXUpdateRun.h"
#include "filework/KXViewServices.h"
#include "PlugInTestSupport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

class TTestDataSet : public TCustomKXDataSet
{
public:
    explicit TTestDataSet(bool withPlexor = true)
        : FManager(&FDataBase, FFolder.GuardDir())
    {
        if (withPlexor) {
            QFile::copy(QStringLiteral(KORVEX_BUILD_DIR "/plugins/gen_plexor.so"), FFolder.PathOf("gen_plexor.so"));
            FManager.LoadPlugIns(FFolder.Dir());
        }
    }
    TKXDataBase& DataBase() const override { return FDataBase; }
    TKXPlugInManager& PluginManager() const override { return FManager; }
    QStringList TagFormatList() const override { return TagFormats; }

    QStringList TagFormats;

private:
    TTestPlugInFolder FFolder;
    mutable TKXDataBase FDataBase;
    mutable TKXPlugInManager FManager;
};

inline QString WindowsPath(const QString& hostPath)
{
    return QStringLiteral("Z:") + QString(hostPath).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// Starts the run and serves its calls until it has ended.
inline void RunToEnd(TDBBaseUpdateThread& run)
{
    QEventLoop loop;
    run.FreeOnTerminate = false;
    run.OnTerminate = [&loop](TDBBaseUpdateThread*) { loop.quit(); };
    run.Resume();
    loop.exec();
}
