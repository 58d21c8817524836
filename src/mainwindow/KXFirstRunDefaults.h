#pragma once
// The defaults of the very first start: a registry text (version 5) of the root key's values,
// the tag plug-in's keys, the three colour profiles and the quick-find settings, imported in
// the process through the registry layer as one step (no file, no outside program).
//
// A failed import is tried again at the next start: the root key then holds the value
// "FirstRunImportPending" (when it could be written at all), which a good import removes.
//
// Thread rules: main thread, before the settings are read.

#include "platform/RegistryHive.h"

#include <QByteArray>

QByteArray DefaultSettingsText();

enum class TFirstRunImport { fiNotNeeded, fiImported, fiFailed };

// Imports text (DefaultSettingsText() by default) when the root key is missing or a former
// import failed.
TFirstRunImport ImportDefaultSettings(TRegistryHive& hive, const QByteArray& text = DefaultSettingsText());
