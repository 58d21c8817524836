#pragma once
// The header packets of an Ogg Vorbis or Ogg Speex stream after its first page: the comment
// packet (the stream's second packet) and the packets that share its pages, up to the first
// page that ends on a packet boundary. A new comment is written by laying these packets out
// on pages again; the pages after them keep their bytes and only get new sequence numbers
// (and checksums) when the count of header pages changed, so the audio packets stay
// byte-identical.
//
// Thread rules: pure functions on an open file, safe from any thread.

#include "FileHandle.h"

#include <QByteArray>
#include <QList>
#include <cstdint>

enum TOggCodec { ocVorbis = 0, ocSpeex = 1 };

struct TOggHeaderPackets {
    bool Found = false;
    TOggCodec Codec = ocVorbis;
    uint32_t Serial = 0;
    int64_t CommentStart = 0;    // the second page
    int64_t CommentEnd = 0;      // after the comment packet's last byte
    int64_t End = 0;             // after the last page of these packets
    uint32_t FirstSequence = 0;
    int PageCount = 0;
    uint8_t FirstFlags = 0;
    uint8_t LastFlags = 0;
    uint64_t LastGranule = 0;
    QList<QByteArray> Packets;   // [0] is the comment packet
};

// The header packets of the stream whose first page stands at At; Found false when the first
// packet is neither a Vorbis nor a Speex identification header, or the comment packet cannot
// be collected from pages of the same stream.
TOggHeaderPackets ReadOggHeaderPackets(const TFileHandle& File, int64_t At);

// Pages holding Comment in place of the old comment packet and the other packets after it,
// numbered from FirstSequence on; PageCount receives their count.
QByteArray BuildOggHeaderPages(const TOggHeaderPackets& Headers, const QByteArray& Comment, int& PageCount);

// Copies the pages of From from At to its end onto the end of To, adding Shift to the sequence
// numbers of the pages of Serial. Bytes that are not a page are copied as they stand.
bool CopyOggPagesRenumbered(const TFileHandle& From, int64_t At, TFileHandle& To, uint32_t Serial, int Shift);
