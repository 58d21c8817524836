/*
 * Prepares an audio file for a reader and later tells it how many bytes are not tags;
 * UntaggedBytes depends on the size and tags that StartReader stored.
 */
#include "AudioReaderStart.h"

#include "AudioTagLoad.h"
#include "FileHelpers.h"

TFileHandle StartReader(const QByteArray& Name, TAudioFile& AudioFile, std::initializer_list<TTagKind> Kinds)
{
    // Resetting before the open means a file that cannot be opened does not keep old values.
    ResetAudioFile(AudioFile);
    TFileHandle file = OpenRead(Name);
    if (!file)
        return file;
    AudioFile.FileSize = file.Size();
    LoadTagsInOrder(file, AudioFile, Kinds);
    return file;
}

int64_t UntaggedBytes(const TAudioFile& AudioFile)
{
    int64_t bytes = AudioFile.FileSize;
    for (int kind = 0; kind < TagSlotCount; ++kind)
        bytes -= LoadedTagSize(AudioFile, TTagKind(kind));
    return bytes;
}
