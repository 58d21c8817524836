#pragma once
// The Lyrics3 version 2.00 block that may stand just before an ID3v1 tag (or at the very end
// of a file). It lives inside the ID3v1 tag object: read with it, kept when the ID3v1 tag is
// rewritten and removed with it.
//
//   "LYRICSBEGIN"                      11 bytes
//   fields: ID (3) size (5 digits) text
//   size of everything above (6 digits) "LYRICS200"   the 15-byte footer
//
// Texts are in the system code page. Thread rules: as TTagBase.

#include "TagBase.h"

// Where the end tags of a file stand: the Lyrics3 block (BlockSize bytes, footer included)
// ends where an ID3v1 tag begins, or at the end of the file; the audio ends at AudioEnd.
struct TLyrics3Place {
    bool HasID3v1 = false;
    bool Found = false;
    int64_t BlockStart = 0;
    uint32_t BlockSize = 0;
    int64_t AudioEnd = 0;
};
TLyrics3Place LocateLyrics3(const TFileHandle& File);

class TTagLyrics3 : public TTagBase {
public:
    TTagLyrics3();

    // The stored block for the current fields; empty when they are all empty.
    QByteArray BuildBlock() const;

protected:
    bool DoRead(const TFileHandle& File) override;
    bool DoSave(const QByteArray& Name) override;
    bool DoRemove(const QByteArray& Name) override;

private:
    void ReadFields(const TByteView& Fields);
};
