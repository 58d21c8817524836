/*
 * Reads the atom tree once and uses it for both the tag and the audio values. ReadTracks picks the
 * sound tracks out of the tree and ReadSoundTrack measures each one. The search for tracks blanks
 * atom types as it goes, so the tree is no longer fit for path lookups afterwards.
 */
#include "AudioMP4.h"

#include "AudioTagLoad.h"
#include "ByteView.h"
#include "FileHelpers.h"
#include "Mp4Atoms.h"
#include "TagMP4.h"

#include <QtEndian>
#include <cmath>

namespace {

uint64_t U64BE(const TByteView& View, qsizetype Offset)
{
    return uint64_t(View.U32BE(Offset)) << 32 | View.U32BE(Offset + 4);
}

// Total bytes of a track's samples.
uint64_t SampleBytes(const TByteView& Sizes)
{
    const uint32_t size = Sizes.U32BE(4);
    const uint32_t count = Sizes.U32BE(8);
    // A non-zero size is shared by all samples and no table is needed; the product is made in 64
    // bits so that it cannot wrap.
    if (size != 0)
        return uint64_t(size) * count;
    uint64_t total = 0;
    // The stored count is capped by the entries that fit: a count of 500 in a 412-byte atom sums
    // 100.
    const qsizetype listed = std::min<qsizetype>(qsizetype(count), (Sizes.Size() - 12) / 4);
    // The table is checked to be there once; its entries are then summed as they stand.
    const TByteView table = Sizes.Slice(12, 4 * std::max<qsizetype>(listed, 0));
    const auto* entries = reinterpret_cast<const uchar*>(table.Data());
    for (qsizetype i = 0; i < listed; ++i)
        total += qFromBigEndian<quint32>(entries + 4 * i);
    return total;
}

// One sound track's values; false when it cannot be measured.
bool ReadSoundTrack(const TMp4Source& File, const TMp4AtomList& Atoms, int Track, TAudioFile& AudioFile)
{
    const int stsd = FindAtom(Atoms, {"mdia", "minf", "stbl", "stsd"}, Track);
    if (stsd < 0)
        return false;
    const QByteArray descriptions = AtomContents(File, Atoms[size_t(stsd)]);
    const TByteView entries(descriptions);
    if (entries.U32BE(4) != 1)
        return false;
    // The single description starts at byte 8, after the version word and the entry count; the
    // second number is the offset inside it.
    AudioFile.Channels = entries.U16BE(8 + 24);
    AudioFile.BitsPerSample = entries.U16BE(8 + 26);
    // The rate is 16.16 fixed point, so 0xAC440000 becomes 44100.
    AudioFile.SampleRate = entries.U32BE(8 + 32) >> 16;

    const int mdhd = FindAtom(Atoms, {"mdia", "mdhd"}, Track);
    if (mdhd < 0)
        return false;
    const QByteArray header = AtomContents(File, Atoms[size_t(mdhd)]);
    const TByteView media(header);
    // Version 1 stores 64-bit times, which moves the time scale from byte 12 to 20 and the
    // duration from 16 to 24.
    const bool wide = media.U8(0) == 1;
    const uint32_t timeScale = media.U32BE(wide ? 20 : 12);
    const uint64_t duration = wide ? U64BE(media, 24) : media.U32BE(16);
    if (timeScale == 0)
        return false;
    AudioFile.Duration = double(duration) / timeScale;

    const int stsz = FindAtom(Atoms, {"mdia", "minf", "stbl", "stsz"}, Track);
    // The sizes are optional: without them the bit rate stays 0 and the track still counts. A rate
    // set by an earlier sound track is kept, although the other values are overwritten.
    if (stsz >= 0 && AudioFile.BitRate == 0 && AudioFile.Duration > 0) {
        const QByteArray sizes = AtomContents(File, Atoms[size_t(stsz)]);
        const double bytes = double(SampleBytes(TByteView(sizes)));
        AudioFile.BitRate = RoundedValue(bytes * 8 / AudioFile.Duration / 1000);
    }
    return true;
}

// Blanks one handler atom per pass, whatever the track's type, so the loop ends. Running out of
// handlers is success, even if no sound track was met; one sound track that cannot be measured
// fails the whole read.
bool ReadTracks(const TMp4Source& File, TMp4AtomList& Atoms, TAudioFile& AudioFile)
{
    while (true) {
        const int hdlr = FindAtom(Atoms, {"moov", "trak", "mdia", "hdlr"});
        if (hdlr < 0)
            return true;
        const QByteArray handler = AtomContents(File, Atoms[size_t(hdlr)]);
        // Two steps up from the handler, through mdia to the trak atom.
        const int track = Atoms[size_t(Atoms[size_t(hdlr)].Parent)].Parent;
        // A track once measured is passed over by the searches after it.
        Atoms[size_t(hdlr)].Type[0] = 0;
        if (TByteView(handler).Matches(8, "soun") && !ReadSoundTrack(File, Atoms, track, AudioFile))
            return false;
        Atoms[size_t(track)].Type[0] = 0;
    }
}

} // namespace

bool ReadMP4(const QByteArray& Name, TAudioFile& AudioFile)
{
    ResetAudioFile(AudioFile);
    const TFileHandle file = OpenRead(Name);
    if (!file)
        return false;
    AudioFile.FileSize = file.Size();
    TMp4Source source(file);
    TMp4AtomList atoms;
    ReadAtomTree(source, atoms, -1, 0, AudioFile.FileSize);
    // The tag has to take its fields before ReadTracks changes the atom types. It is filled even
    // when the ftyp test below rejects the file.
    if (auto* tag = dynamic_cast<TTagMp4*>(TagOf(AudioFile, tkMp4)))
        tag->ReadFromAtoms(source, atoms);
    if (atoms.empty() || !atoms.front().Is("ftyp"))
        return false;
    try {
        return ReadTracks(source, atoms, AudioFile);
    } catch (const EByteRange&) {
        // An atom too short for its fields ends here; values stored before that remain in
        // AudioFile.
        return false;
    }
}
