#pragma once
// Paths as the catalogue keeps them, in Windows form, and the rule by which a stored path is
// made relative to the file that stores it and expanded again on reading.
//
//   absolute drive path   C:\Music\a.mp3
//   network path          \\server\share\a.mp3   (always absolute)
//   disc path             [Disc name]:\Music\a.mp3   (the disc's name stands for the letter)
//   root-relative path    \Music\a.mp3   (on the drive of the storing file)
//   folder-relative path  Albums\a.mp3   (in the folder of the storing file)
//
// The root of a path is what precedes its first colon (the letter or the bracketed disc name),
// or, for a network path, "\\server\share\". Positions are 1-based, as stored templates and
// callers count them; comparisons are exact (case-sensitive) unless said otherwise.
//
// Thread rules: free functions without state, callable from any thread.

#include <QString>

#include <cstdint>

// The form in which path is stored by the file baseFile: folder-relative inside baseFile's
// folder, root-relative on the same drive, unchanged on another drive (or with another first
// character, "c:" and "C:" alike), for a network path outside the folder and for anything that
// is not a drive path.
QString MakeRelPath(const QString& baseFile, const QString& path);

// The path without the extension of its file name (a dot in a folder name is no extension).
QString PathWithoutExtension(const QString& path);

// The inverse of MakeRelPath for paths stored by baseFile. A path that is empty, holds a colon
// or begins with "\\" stays as it is.
QString ExpandRelPath(const QString& baseFile, const QString& path);

// The variant for play-list files and cue sheets, which also takes a disc path as the base:
// \a.flac next to [Disc]:\x.cue becomes [Disc]:\a.flac. Texts shorter than 3 characters, drive
// paths and network paths stay as they are.
QString ExpandRelPathEx(const QString& path, const QString& baseFile);

// The root as defined above; empty when path has neither a colon nor a leading "\\". A
// network path without the backslash after its share is a root as a whole.
QString PathRoot(const QString& path);

// newRoot followed by path from its first colon on: [Disc]:\a.mp3 with E gives E:\a.mp3.
// A path without a colon gets newRoot in front of the whole of it.
QString ReplacePathRoot(const QString& path, const QString& newRoot);

// s with "\" appended, unless s is empty or already ends with "\".
QString AddBackslash(const QString& s);

// When s ends with "\", s less its last TWO characters: the drive root C:\ becomes C, the
// bare letter. Every caller passes drive roots (or parts that never end with "\"), and relies
// on that; do not use it to trim the backslash of a folder.
QString RemoveBackslash(const QString& s);

// Walking a path by folder level.

// The number of "\" from the third character on (a letter and colon, or the two backslashes of
// a network path, never count).
int32_t CountPathDelimiters(const QString& path);

// Whether path goes deeper than level. With count or pos below 0: CountPathDelimiters(path)
// >= level. Otherwise count "\" have been passed up to position pos: true at once when
// count > level, else the characters after pos are scanned and true comes as soon as a "\"
// brings count to level or more; false when the text ends first.
bool FindPathDelimiter(const QString& path, int32_t level, int32_t count, int32_t pos);

// The part of path at level. Level 0 is the root: for a network path the server name (pos is
// set to the "\" after it), otherwise the text before the first colon (pos is set to the colon's
// position plus one; no colon gives an empty part and pos 0). Level > 0: the part after
// position pos when pos >= 1, otherwise after the level-th "\" from the first character, up to
// the next "\", whose position goes into pos. A part with no "\" after it runs to the end of
// the text, and pos is set to the length plus one.
QString PathPart(const QString& path, int32_t level, int32_t& pos);
