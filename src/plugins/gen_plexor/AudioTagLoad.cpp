/*
 * Holds the tag and rounding steps around header parsing: tags are loaded first, and their sizes
 * then locate the header and reduce the file size to audio.
 */
#include "AudioTagLoad.h"

#include "TagID3v1.h"

#include "ByteView.h"

#include <cmath>
#include <limits>

void LoadTagsInOrder(const TFileHandle& File, TAudioFile& AudioFile, std::initializer_list<TTagKind> Kinds)
{
    for (TTagKind kind : Kinds)
        if (TTagBase* tag = TagOf(AudioFile, kind))
            tag->ReadFromOpenFile(File);
}

int64_t LoadedTagSize(const TAudioFile& AudioFile, TTagKind Kind)
{
    const TTagBase* tag = TagOf(AudioFile, Kind);
    if (!tag)
        return 0;
    int64_t size = tag->Size;
    if (Kind == tkID3v1)
        size += static_cast<const TTagID3v1*>(tag)->Lyrics.Size;
    return size;
}

bool ReadGuarded(TAudioReader Reader, const QByteArray& Name, TAudioFile& AudioFile)
{
    // Values stored before the throw stay in AudioFile; other exception types pass through.
    try {
        return Reader(Name, AudioFile);
    } catch (const EByteRange&) {
        return false;
    }
}

uint32_t RoundedValue(double Value)
{
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(Value > 0))
        return 0;
    const double rounded = std::nearbyint(Value);
    // The cap comes before the cast, because converting an out-of-range double is undefined.
    return rounded >= double(std::numeric_limits<uint32_t>::max()) ? std::numeric_limits<uint32_t>::max()
                                                                    : uint32_t(rounded);
}
