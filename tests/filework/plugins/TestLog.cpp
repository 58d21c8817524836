/*
 * Appends lines to the shared log, reduces the host's text to ASCII for it, and copies text into
 * blocks that the host allocates.
 */
#include "TestLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

void TestLog(const std::string& line)
{
    static std::mutex lock;
    const char* path = std::getenv("KX_TEST_PLUGIN_LOG");
    if (path == nullptr)
        return;
    std::lock_guard guard(lock);
    // Opened and closed for each line, so what is logged survives a later crash of the process.
    if (FILE* file = std::fopen(path, "a")) {
        std::fputs((line + "\n").c_str(), file);
        std::fclose(file);
    }
}

std::string Utf8(const char16_t* text)
{
    std::string out;
    for (; text != nullptr && *text != 0; ++text)
        out += *text < 0x80 ? char(*text) : '?'; // the tests use ASCII names
    return out;
}

void StoreText(TKXPluginCallBackProc host, KXNativeUInt* cell, const std::u16string& text)
{
    // Counts the closing zero: "ab" takes (2 + 1) * 2 = 6 bytes.
    const KXNativeUInt bytes = (text.size() + 1) * sizeof(char16_t);
    if (host(0, hcAllocMem, bytes, cell) != prDone)
        return;
    auto* block = reinterpret_cast<char16_t*>(KXGetCell(cell));
    std::memcpy(block, text.c_str(), bytes);
}
