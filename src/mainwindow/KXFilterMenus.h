#pragma once
// The filter submenus: rebuilt each time they open, one item a filter of the document,
// captioned with its name; a click runs the command with that name.
//
// Thread rules: main thread only.

#include <QString>

#include <functional>

class QMenu;
class TKXFilterCommands;

using TFilterCommand = void (TKXFilterCommands::*)(const QString& filterName);

void FillFilterMenu(QMenu& menu, TKXFilterCommands& commands, TFilterCommand command);
// Fills the menu on every opening.
void AttachFilterMenu(QMenu& menu, TKXFilterCommands& commands, TFilterCommand command);
