// The cue-sheet parser on arbitrary bytes, decoded as a sheet file would be. Whatever is read
// must be tracks in sheet order with finite, non-negative times.
#include "playlists/KXCueSheet.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TCueParser parser;
    parser.SetCue(TCueParser::DecodeSheet(bytes));
    int32_t lastIndex = 0;
    for (int32_t i = 0; i < parser.Count(); ++i) {
        const TCueItemData& track = *parser.GetItem(i);
        if (!std::isfinite(track.Start) || track.Start < 0 || !std::isfinite(track.Duration) || track.Duration < 0)
            std::abort();
        if (track.Index <= lastIndex)
            std::abort();
        lastIndex = track.Index;
    }
    parser.Clear();
    if (parser.Count() != 0)
        std::abort();
    return 0;
}
