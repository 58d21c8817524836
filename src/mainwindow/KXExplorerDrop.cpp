/*
 * Two stateless tests decide whether a drop is taken and in which mode the dialog opens.
 */
#include "mainwindow/KXExplorerDrop.h"

#include <QFileInfo>

TKXExplorerDropMode ExplorerDropMode(Qt::KeyboardModifiers modifiers)
{
    // Other bits, such as the keypad's, are masked out so they cannot spoil the comparison;
    // Ctrl+Shift is not equal to Shift and so copies.
    const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return held == Qt::ShiftModifier ? TKXExplorerDropMode::edmMove : TKXExplorerDropMode::edmCopy;
}

bool ExplorerAcceptsDrop(bool fromCatalogueControl, const QString& hostFolder)
{
    return fromCatalogueControl && !hostFolder.isEmpty() && QFileInfo(hostFolder).isDir();
}
