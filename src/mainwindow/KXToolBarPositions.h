#pragma once
// Where the main window's toolbars and dock panels stand, kept under the program's registry
// key in the sub-key "ToolBars" as the toolkit's own state of the window (one binary value).
// Toolbars and panels are found by their object names: a stored name that the window no longer
// has is skipped, and one the state does not name keeps its place.
//
// Thread rules: main thread only.

#include <QString>

class QMainWindow;

// False when nothing was stored (the sub-key is missing) or the stored state did not apply.
bool LoadToolBarPositions(QMainWindow& window, const QString& rootKey);
void SaveToolBarPositions(const QMainWindow& window, const QString& rootKey);
