/*
 * Finds the disc's serial by scanning the catalogue for the path's root, then looks it up in the
 * drive list, raising OnDataQuery between looks, and swaps the root for the drive's letter.
 */
#include "mainwindow/commands/KXDiscPaths.h"

#include "catalogue/KXDataBase.h"
#include "util/BroxPathUtils.h"

QString MapDiscPathToDrive(const QString& path, TKXDataBase& dataBase, void* ownerForm, TKXMultiQueryParam& query)
{
    if (!path.startsWith(u'['))
        return path;
    try {
        const QString root = PathRoot(path);
        uint32_t serial = 0;
        dataBase.BeginUpdate();
        try {
            for (TDBFieldID item : dataBase.AllItem())
                if (dataBase.FilePath(item).startsWith(root, Qt::CaseInsensitive)) {
                    serial = dataBase.DiscSN(item);
                    break;
                }
        } catch (...) {
            dataBase.EndUpdate();
            throw;
        }
        dataBase.EndUpdate();
        if (serial == 0)
            return path;
        // SkipCurrent speaks for one disc, so every lookup clears it; SkipAll and AbortAction stay
        // as the caller left them, and either one set beforehand keeps the question from being
        // asked.
        query.SkipCurrent = false;
        std::optional<TDriveListItem> drive = dataBase.DriveList().ItemOfSN(serial);
        while (!drive && dataBase.OnDataQuery && !query.SkipCurrent && !query.SkipAll && !query.AbortAction) {
            TDiskQueryData asked{root, serial, ownerForm};
            dataBase.OnDataQuery(&dataBase, kxqInsertDisc, query, &asked);
            drive = dataBase.DriveList().ItemOfSN(serial);
        }
        return drive ? ReplacePathRoot(path, QString(drive->DriveChar)) : path;
    } catch (...) {
        return path;
    }
}
