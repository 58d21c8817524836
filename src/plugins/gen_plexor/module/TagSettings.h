#pragma once
// How the plug-in treats tags, per audio format: which tag kinds are written (TagToWrite) and
// which kind is preferred when reading (PrefTagToRead); whether kinds not selected for writing
// are removed from a written file (NeedDelTag); whether a written file keeps its last-write
// time (SaveOriginalWriteTime).
//
// Stored under HKEY_CURRENT_USER "Software\brox\korvex\plexor\tags\":
//   "TagToWrite"             binary, 34 bytes: 17 sets in format order, 16-bit little-endian
//   "PrefTagToRead"          binary, 17 bytes: one tag kind per format
//   "NeedDelTag"             32-bit number, 1 or 0
//   "SaveOriginalWriteTime"  32-bit number, 1 or 0
//
// Built-in values: every format writes and prefers its native kind, and NeedDelTag is off, so
// that writing never removes a tag on its own: a tag kind that is not selected may be the only
// one a file's own tools read (the APE tag of Monkey's Audio or Musepack files, say).
//
// Thread rules: the library's current settings are read by the read and write procedures on
// any thread without a lock; they change only on the main thread (library start, the dialog).
// Each entry is read and changed as one atomic value.

#include "AudioTypes.h"

#include <array>

class TRegistryHive;

struct TTagSettings {
    std::array<TTagKindSet, AudioFormatCount> TagToWrite{};
    std::array<uint8_t, AudioFormatCount> PrefTagToRead{}; // a TTagKind each, 0 = none
    bool NeedDelTag = false;
    bool SaveOriginalWriteTime = true;
};

TTagSettings BuiltInTagSettings();

// The library's current settings (built-in values until LoadTagSettings ran).
TTagSettings CurrentTagSettings();
void SetCurrentTagSettings(const TTagSettings& Settings);
TTagKindSet TagToWrite(TAudioFormat Format);
TTagKind PrefTagToRead(TAudioFormat Format);
bool NeedDelTag();
bool SaveOriginalWriteTime();

// Reads the stored values over the current settings. Without the key the current values
// stay; once the key exists, a missing or non-number "NeedDelTag" or "SaveOriginalWriteTime"
// reads as false, and a shorter binary value changes only its first entries.
void LoadTagSettings(TRegistryHive& Hive);
void LoadTagSettings();
// Writes the current settings; false when the registry could not be written.
bool SaveTagSettings(TRegistryHive& Hive);
bool SaveTagSettings();

extern const char TagSettingsKey[];
