#pragma once
// What a drop of catalogue items on the explorer page does, without widgets: it is accepted
// only when the drag was started by one of the program's catalogue controls and the target
// is an existing folder; it opens the move/copy dialog, in move mode when Shift alone is held
// and in copy mode otherwise. The shell itself never moves or copies anything.
//
// Thread rules: any thread.

#include <QString>

#include <Qt>

// The move/copy dialog's mode for a drop (kxMoveDlg or kxCopyDlg of the dialog).
enum class TKXExplorerDropMode { edmCopy, edmMove };

TKXExplorerDropMode ExplorerDropMode(Qt::KeyboardModifiers modifiers);
// hostFolder: the target's path on this machine (empty when the target names no file).
bool ExplorerAcceptsDrop(bool fromCatalogueControl, const QString& hostFolder);
