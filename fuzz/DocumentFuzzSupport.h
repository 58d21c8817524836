#pragma once
// What the catalogue document's fuzz targets and their seed writer share: a temporary home for
// the process (so nothing reads or writes the real user's files), the application object, a
// scratch folder and a new document; the file helpers are the document tests' own.
#include "DocumentTestSupport.h"

#include "views/document/KXDataSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

inline void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The process's scratch folder, removed at exit; the first call sets the home folders and the
// application up. Saves sync their files: a TMPDIR on tmpfs keeps runs fast.
inline const QTemporaryDir& FuzzScratch()
{
    static QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/korvex-fuzz-XXXXXX"));
    static const bool ready = [] {
        Check(scratch.isValid());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            qputenv(name, (scratch.path() + QStringLiteral("/") + QLatin1String(name)).toUtf8());
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv); // lives as long as the process
        return true;
    }();
    (void)ready;
    return scratch;
}

inline QString ScratchFile(const char* name)
{
    return FuzzScratch().filePath(QString::fromUtf8(name));
}

inline std::unique_ptr<TKXDataSet> NewFuzzDocument()
{
    return NewDocument(FuzzScratch());
}
