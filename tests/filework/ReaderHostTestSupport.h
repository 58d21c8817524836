#pragma once
// A catalogue with the two test readers for mp3 (the first one's failures go to the second),
// for the tests of reading tags ahead.

#include "catalogue/KXDataBase.h"
#include "filework/KXPlugInManager.h"
#include "PlugInTestSupport.h"

#include <memory>

struct TReaderHost
{
    TTestPlugInFolder Folder;
    TKXDataBase DB;
    std::unique_ptr<TKXPlugInManager> Manager;

    TReaderHost()
    {
        Folder.Add("gen_areader");
        Folder.Add("fmt_breader");
        Manager = std::make_unique<TKXPlugInManager>(&DB, Folder.GuardDir());
        Manager->LoadPlugIns(Folder.Dir());
    }
    TFileSupportPlugInList& Files() { return Manager->FileSupport(); }
    TDBFieldID Add(const QString& path)
    {
        TKXMultiQueryParam query;
        return DB.AddFile(path, query);
    }
    TDBFieldIDList Add(const QStringList& paths)
    {
        TDBFieldIDList ids;
        for (const QString& path : paths)
            ids.push_back(Add(path));
        return ids;
    }
};
