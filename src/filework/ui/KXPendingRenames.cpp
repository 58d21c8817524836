#include "filework/ui/KXPendingRenames.h"

#include "catalogue/KXDataBase.h"

TPendingRenames PendingRenames(TKXDataBase& dataBase)
{
    TPendingRenames renames;
    if (dataBase.FileNamesChangedCnt <= 0)
        return renames;
    dataBase.BeginUpdate();
    try {
        renames.Items = dataBase.GetFileNameChangedItems();
        for (const TDBFieldID id : renames.Items) {
            const QString path = dataBase.FilePath(id);
            const QString folder = path.left(path.lastIndexOf(QLatin1Char('\\')) + 1);
            const QString type = dataBase.FileType(id);
            const QString extension = type.isEmpty() || type == QLatin1String(".") ? QString() : u'.' + type;
            renames.NewPaths << folder + dataBase.FileName(id) + extension;
        }
    } catch (...) {
        dataBase.EndUpdate();
        throw;
    }
    dataBase.EndUpdate();
    return renames;
}

bool ApplyPendingRenames(TKXDataBase& dataBase, const TFileOperatorServices& services)
{
    const TPendingRenames renames = PendingRenames(dataBase);
    if (renames.Items.empty())
        return false;
    TKXDBFileOperator::ProcessFiles(renames.Items, dataBase, renames.NewPaths, mfoRename, true, services);
    return true;
}
