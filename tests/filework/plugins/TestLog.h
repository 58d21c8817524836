#pragma once
// The test plug-ins tell the tests what happened to them by appending lines to the file that
// the environment variable KX_TEST_PLUGIN_LOG names (nothing when it is not set).

#include "pluginapi/KXExportHeader.h"

#include <string>

void TestLog(const std::string& line);
std::string Utf8(const char16_t* text);
// A host block holding text, stored into the record's field (hcAllocMem with the field's cell).
void StoreText(TKXPluginCallBackProc host, KXNativeUInt* cell, const std::u16string& text);
