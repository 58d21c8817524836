#pragma once
// What the running program's main window accepts from a second start and from outside tools:
// the restore message and the copy-data commands, whose command stands in wParam and whose
// path is a NUL-terminated UTF-16 text.

#include "platform/WindowMessage.h"

#include <QString>

// The class name the running main window's endpoint is found by (no title is given).
inline QString MainWindowClassName() { return QStringLiteral("TKorvexMain"); }
inline QString SingleInstanceMutexName() { return QStringLiteral("korvex_one_inst_mutex"); }

enum : uint32_t {
    KXM_RESTOREAPP = WM_USER + 700, // wParam 0, lParam 0: bring the window to the front
};

enum TCopyDataCommand : int64_t {
    cdcOpenFile = 1,       // open a catalogue file (".dkb") or load a tree file (".kxt")
    cdcAddFile = 2,        // start an add run for the path
    cdcFindSame = 4,       // dwData 0 artist, 1 album, 2 folder: items sharing it with the file's
    cdcFindInTreePage = 5, // dwData: a visible tree page's index; select the file's item there
    cdcSendTreePages = 6,  // send the visible tree-page names to the AIMP helper
};
