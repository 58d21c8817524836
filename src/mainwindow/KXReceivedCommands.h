#pragma once
// What the running main window does with the messages of a second start and of outside tools:
// the restore message and the copy-data commands (KXHandOverProtocol.h). The decisions live
// here, without a window; the window carries them out through IKXCommandTarget.
//
// The text of a command is read up to its first NUL and never beyond the bytes sent. Paths
// that outside tools send are mapped to the form the catalogue stores them under first.
//
// Thread rules: main thread (inside the main window's message handling).

#include "items/KXFields.h"
#include "items/KXItemRecord.h"
#include "platform/WindowMessage.h"

#include <QString>
#include <QStringList>

class TKXDataBase;

class IKXCommandTarget
{
public:
    virtual ~IKXCommandTarget() = default;
    // nil while no catalogue is open: the commands that look items up do nothing then.
    virtual TKXDataBase* DataBase() = 0;
    virtual bool FileExists(const QString& path) = 0;
    virtual void LoadTreeFile(const QString& path) = 0;
    virtual void OpenCatalogue(const QString& path) = 0; // the catalogue file name, then the open action
    virtual void StartAddPath(const QString& path) = 0;
    virtual void FindSameInDB(TDBFieldID item, TFields field) = 0;
    virtual int TreePageCount() = 0;
    virtual void FindInTreePage(TDBFieldID item, int pageIndex) = 0;
    virtual QStringList VisibleTreePageNames() = 0;
    // Sends bytes with a data code to the AIMP helper; nothing unless AIMP is the player.
    virtual void SendToAimpHelper(uint32_t dataCode, const QByteArray& data) = 0;
    virtual void DoRestoreApp() = 0;
};

// A path as an outside tool sees it, in the catalogue's form: "cue:" + sheet + ":" + track
// becomes the sheet's virtual track path, and the drive letter becomes the stored disc name.
QString NormalizeItemPath(const QString& path, const TKXDataBase& dataBase);

// The visible tree pages' names, one a line, to the AIMP helper (also after the pages change).
void SendTreePagesToAimp(IKXCommandTarget& target);

// The main window's handling of one message; the result is the message's answer (0).
int64_t HandleMainWindowMessage(const TWindowMessage& message, IKXCommandTarget& target);
