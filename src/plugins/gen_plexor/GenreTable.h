#pragma once
// The ID3v1 genre list with the Winamp extensions: numbers 0 to 147. ID3v1 stores a genre as
// its number, ID3v2 may name one as "(number)".

#include <QByteArray>
#include <cstdint>

constexpr int GenreCount = 148;

// The name of genre Index, empty for 148 and above.
QByteArray GenreName(int Index);
// The first genre whose name equals Text with a to z compared as capitals; 255 when none.
uint8_t GenreIndexOf(const QByteArray& Text);
