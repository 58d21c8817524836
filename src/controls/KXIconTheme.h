#pragma once
// The program's icons: freedesktop names from the Breeze theme, which the program selects
// itself so that every desktop (and the offscreen platform of the tests) shows the same
// icons. Call once on the main thread before the first icon is asked for.

#include <QIcon>

void UseProgramIconTheme();
// A themed icon by its freedesktop name ("document-open").
QIcon ThemeIcon(const QString& name);
