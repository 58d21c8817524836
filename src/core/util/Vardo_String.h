#pragma once
// Letter case and transliteration of tag texts. Russian titles capitalise only their first
// word, others every word; the program keeps its own Cyrillic/Latin transliteration and its
// own first-letter and lower-case routines over a fixed Russian-plus-Latin alphabet (letters
// outside it, such as é, are left alone). ChangeCase is the one entry by mode number that the
// case commands of the lists, the in-place editors, the tag editor and the string processor
// call; the other routines are its steps.
//
// Pure functions on UTF-16 texts; any thread.

#include <QString>

#include <cstdint>

// Each Cyrillic letter becomes its Latin text (Щ -> "Ch", ё -> "yo", ъ and ь -> "'").
QString TranslitToLatin(const QString& s);
// Back again, left to right, a two-letter Latin text before a one-letter one, the first
// Cyrillic letter of the table winning among equal texts ("Ch" -> Ч, "'" -> ъ, "y" -> й).
QString TranslitToCyrillic(const QString& s);

// The first letter upper case by the own alphabet, the rest through LowerCaseRus.
QString UpFirstLetter(const QString& s);
// Upper-case letters of the own alphabet become lower case; everything else stays.
QString LowerCaseRus(const QString& s);

// Every word capitalised, the rest lower case (locale case): a word begins after CR, LF,
// blank, ' " . , ( ) [ ] { } - _ = ! + @.
QString CapitalizeWords(const QString& s);
// Whether some character, lower-cased, is a Russian letter.
bool ContainsCyrillic(const QString& s);

// The letter-case modes shared by every case command.
enum : uint8_t {
    ccUnchanged = 1,
    ccUpper = 2,
    ccLower = 3,
    ccFirstUpper = 4,     // UpFirstLetter
    ccEveryWord = 5,      // CapitalizeWords
    ccSmart = 6,          // ccFirstUpper for texts with Russian letters, else ccEveryWord
    ccToLatin = 7,
    ccToCyrillic = 8,
};

// s changed by mode; a mode outside 1 to 8 leaves it unchanged.
QString ChangeCase(const QString& s, uint8_t mode);
