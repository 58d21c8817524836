#pragma once
// The genre hierarchy that ships inside the program (the resource "GENRES"): ANSI lines of
// top genre, sub-genre and sub-sub-genre separated by ";". GenreHierarchyNames holds, line
// for line, the text after the line's last "\" or ":" (the whole line when it has neither);
// the auto-fill of the genre tree looks a genre up there and takes the line of the same
// position from GenreHierarchy. Both are built on first use and never change: safe on any
// thread.

#include <QStringList>

const QStringList& GenreHierarchy();
const QStringList& GenreHierarchyNames();
