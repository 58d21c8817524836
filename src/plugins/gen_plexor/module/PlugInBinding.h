#pragma once
// The plug-in's side of the init call and the procedures that are neither reading nor writing:
// InitPlugIn registers everything with the host in the order the host expects and keeps the
// handles it answers (HostBinding.h); the library's export only calls it.
//
// Thread rules: InitPlugIn, PluginCallBack and PluginConfigure run on the host's main thread.
// None of them lets an exception out.

#include "pluginapi/KXExportHeader.h"

// Runs the library's start steps (tag settings from the registry) once, then binds to the
// host: extensions, read and write procedures, notification and settings procedures, name
// and description, tool images, program icon, main window and application object. Returns
// the feature bits ptGeneral and ptFileSupport (3).
uint32_t InitPlugIn(KXNativeUInt Handler, TKXPluginCallBackProc CallBack);

// Host notifications; the picture frame that acts on them is not part of the plug-in yet,
// so every notification answers 0. 1 when something raised.
uint32_t PluginCallBack(KXNativeUInt Handler, uint32_t kxAction, KXNativeUInt data, KXNativeUInt* aResult);

// ctSettingsDialog opens the settings dialog modally; any other CfgType does nothing, and so
// does every type while no dialog is set.
int32_t PluginConfigure(KXNativeUInt Handler, uint16_t CfgType);

// The settings dialog lives with the widgets (gen_plexor/ui), above this library: the
// library's entry sets it before the init call. nullptr: none.
using TSettingsDialog = void (*)();
void SetSettingsDialog(TSettingsDialog Show);

extern const char16_t PlugInName[];
extern const char16_t PlugInDescription[];
