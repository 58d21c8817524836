#pragma once
// What the update runs need of the catalogue document: its catalogue, plug-in manager, filters,
// file-name-to-tag templates and player. The views' document derives from this.
//
// Thread rules: the parts are created and changed on the main thread; a run reads the filter
// list and the tag-format templates once, at its start, on the main thread.

#include <QStringList>

class TFilterList;
class TKXDataBase;
class TKXPlayerServices;
class TKXPlugInManager;

class TCustomKXDataSet
{
public:
    virtual ~TCustomKXDataSet() = default;
    virtual TKXDataBase& DataBase() const = 0;
    virtual TKXPlugInManager& PluginManager() const = 0;
    // nil when the document has no filters.
    virtual TFilterList* FilterList() const { return nullptr; }
    // The file-name-to-tag templates, one a line, in the order the add run tries them.
    virtual QStringList TagFormatList() const { return {}; }
    // nil when the document has no player.
    virtual TKXPlayerServices* Player() const { return nullptr; }
};
