/*
 * Collects the items whose file names were changed in the catalogue, works out their new paths and
 * passes both lists to the file operator as a rename.
 */
#include "filework/ui/KXPendingRenames.h"

#include "catalogue/KXDataBase.h"
#include "filework/ui/KXFileNaming.h"

TPendingRenames PendingRenames(TKXDataBase& dataBase)
{
    TPendingRenames renames;
    if (dataBase.FileNamesChangedCnt <= 0)
        return renames;
    dataBase.BeginUpdate();
    try {
        renames.Items = dataBase.GetFileNameChangedItems();
        // Paths are added in the order of Items, so equal positions in the two lists belong
        // together.
        for (const TDBFieldID id : renames.Items)
            renames.NewPaths << PathWithNewName(dataBase, id, dataBase.FileName(id));
    } catch (...) {
        dataBase.EndUpdate();
        throw;
    }
    dataBase.EndUpdate();
    return renames;
}

bool ApplyPendingRenames(TKXDataBase& dataBase, const TFileOperatorServices& services)
{
    // PendingRenames has closed its catalogue batch by the time ProcessFiles starts.
    const TPendingRenames renames = PendingRenames(dataBase);
    if (renames.Items.empty())
        return false;
    TKXDBFileOperator::ProcessFiles(renames.Items, dataBase, renames.NewPaths, mfoRename, true, services);
    return true;
}
