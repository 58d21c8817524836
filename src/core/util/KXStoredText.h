#pragma once
// The text of a stream string whose N bytes lie in memory (BroxStreamUtils.h gives the form):
// with the FF FE mark, UTF-16LE code units taken as they stand (an odd last byte dropped);
// without it, a text in the ANSI code page.
//
// Thread rules: a pure function; safe on any thread.

#include <QString>

QString StoredStreamText(const char* bytes, qsizetype count);
