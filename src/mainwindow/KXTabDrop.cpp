/*
 * Picks a tab drop's effect: none, a move for Shift-dragged list rows, otherwise a copy.
 */
#include "mainwindow/KXTabDrop.h"

TTabDropEffect TabDropEffect(bool hasSource, bool ontoOwnList, bool shiftOnly, bool sourceIsList)
{
    if (!hasSource || ontoOwnList)
        return TTabDropEffect::tdeNone;
    return shiftOnly && sourceIsList ? TTabDropEffect::tdeMove : TTabDropEffect::tdeCopy;
}
