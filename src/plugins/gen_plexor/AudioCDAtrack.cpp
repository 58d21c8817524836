/*
 * Checks a small fixed record and turns the sector count in it into a duration, while the other
 * audio values are constants.
 */
#include "AudioCDAtrack.h"

#include "AudioReaderStart.h"
#include "AudioTagLoad.h"
#include "ByteView.h"

namespace {

constexpr int RecordSize = 44;
constexpr double SectorsPerSecond = 75;

bool ReadCDAtrackFile(const QByteArray& Name, TAudioFile& AudioFile)
{
    const TFileHandle file = StartReader(Name, AudioFile);
    if (!file)
        return false;
    const QByteArray stored = file.Read(0, RecordSize);
    const TByteView record(stored);
    // The size test comes first so that the four-byte read at offset 32 stays inside the record.
    if (stored.size() < RecordSize || !record.Matches(0, "RIFF") || !record.Matches(8, "CDDAfmt "))
        return false;
    AudioFile.Channels = 2;
    AudioFile.BitsPerSample = 16;
    AudioFile.SampleRate = 44100;
    // The divisor is a double, so part seconds survive: 13530 sectors give 180.4 s.
    AudioFile.Duration = record.U32LE(32) / SectorsPerSecond;
    return true;
}

} // namespace

bool ReadCDAtrack(const QByteArray& Name, TAudioFile& AudioFile)
{
    return ReadGuarded(ReadCDAtrackFile, Name, AudioFile);
}
