#pragma once
// The atom list of MP4 files (ISO base media format: ".mp4", ".m4a", ".m4b"). Each atom is a
// 32-bit big-endian size that counts the whole atom, a 4-character type and its contents; a
// size of 1 means a 64-bit size follows the type, a size of 0 that the atom runs to the end of
// the range that holds it. Atoms of "uuid" type carry a 16-byte identifier after the header,
// and a "meta" atom's child atoms start after 4 bytes of version and flags.
//
// The walk lists every atom in file order, parents before their children, and reads the
// children of the container types. It ends on every input: an atom of size 0 ends its range,
// and a size that is below its header or runs past the range (a damaged atom) ends the walk of
// that range. The media data ("mdat") holds samples, never atoms, and is not walked.
//
// Thread rules: values; a list belongs to one thread.

#include "FileHandle.h"

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <vector>

struct TMp4Atom {
    uint32_t SizeField = 0; // as stored: 0 up to the end of the range, 1 a 64-bit size followed
    char Type[4] = {0, 0, 0, 0};
    int64_t Size = 0;       // the whole atom, header included
    QByteArray UUID;        // "uuid" atoms only
    int64_t Start = 0;      // position of the atom's header
    int HeaderSize = 8;     // bytes before the contents
    int Parent = -1;        // index of the enclosing atom in the list, -1 at the top level

    bool Is(const char* Name) const;
};

using TMp4AtomList = std::vector<TMp4Atom>;

// Where the walk reads: the file, and once it has met the movie atom ("moov", where the
// tracks and tags live) that atom in pieces of a few dozen kilobytes kept in memory, so that
// its many small atoms cost no read each, while a cover's bytes that no one asks for are
// never read.
class TMp4Source {
public:
    TMp4Source(const TFileHandle& File) : FFile(File) {}

    // Up to Length bytes at Offset (fewer at the end of the file, or of the movie atom for
    // bytes inside it).
    QByteArray Read(int64_t Offset, int64_t Length) const;
    // The same bytes as a view, valid until the next read: into the kept piece or the file's
    // kept windows where they lie there, else into Scratch.
    TByteView View(int64_t Offset, int64_t Length, QByteArray& Scratch) const;
    // Serves [Offset, Offset + Length) from pieces kept in memory when it is at most
    // MaxCached bytes.
    void Cache(int64_t Offset, int64_t Length);

    static constexpr int64_t MaxCached = 16 << 20;
    static constexpr int64_t PieceBytes = 32 << 10;

private:
    const TFileHandle& FFile;
    int64_t FCacheStart = 0;
    int64_t FCacheEnd = 0;
    mutable QByteArray FPiece;
    mutable int64_t FPieceStart = 0;
};

// The walk stops after this many atoms: no real file comes near it.
constexpr size_t MaxMp4Atoms = 1 << 16;

// Appends the atoms of File between Start and End to List, children after their parent.
void ReadAtomTree(TMp4Source& Source, TMp4AtomList& List, int Parent, int64_t Start, int64_t End);
void ReadAtomTree(const TFileHandle& File, TMp4AtomList& List, int Parent, int64_t Start, int64_t End);

// The atom at the end of Path (names of 4 characters) below Parent (-1: from the top level):
// the first atom of the list with the first name whose parent is Parent, then after it the
// first with the second name below that one, and so on. -1 when the path is not there.
int FindAtom(const TMp4AtomList& List, std::initializer_list<const char*> Path, int Parent = -1);

// The contents of an atom (what follows its header); fewer bytes when the file is shorter.
QByteArray AtomContents(const TMp4Source& Source, const TMp4Atom& Atom);
