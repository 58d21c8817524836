#include "OggHeaderPackets.h"

#include "FileHelpers.h"
#include "OggPages.h"

#include <algorithm>

namespace {

// Header packets beyond these bounds are not a real stream's; the reading gives up.
constexpr int MaxHeaderPages = 4096;
constexpr int64_t MaxHeaderBytes = 64 * 1024 * 1024;
constexpr uint64_t NoGranule = ~uint64_t(0);

bool IdentifyCodec(const QByteArray& Start, TOggCodec& Codec)
{
    if (Start.startsWith("\x01vorbis")) {
        Codec = ocVorbis;
        return true;
    }
    if (Start.startsWith("Speex   ")) {
        Codec = ocSpeex;
        return true;
    }
    return false;
}

// Index of the lacing value that ends the page's first packet, -1 when it goes on.
qsizetype FirstPacketEnd(const QByteArray& Lacing)
{
    for (qsizetype i = 0; i < Lacing.size(); ++i)
        if (uint8_t(Lacing[i]) < 255)
            return i;
    return -1;
}

// Reads the pages from At until the comment packet and the packets sharing its pages are complete.
bool CollectPackets(const TFileHandle& File, int64_t At, TOggHeaderPackets& Headers)
{
    QByteArray packet;
    int64_t total = 0;
    for (int64_t position = At; Headers.PageCount < MaxHeaderPages;) {
        const std::optional<TOggPage> page = ReadOggPage(File, position);
        if (!page || page->Serial != Headers.Serial)
            return false;
        if (Headers.PageCount == 0) {
            // The comment packet must begin on its page, or part of it stands elsewhere.
            if (page->Flags & OggFlagContinued)
                return false;
            Headers.FirstSequence = page->Sequence;
            Headers.FirstFlags = page->Flags;
        }
        ++Headers.PageCount;
        total += page->BodySize;
        if (total > MaxHeaderBytes)
            return false;
        QByteArray bodyScratch;
        const TByteView body = File.ReadView(position + page->HeaderSize(), page->BodySize, bodyScratch);
        // The segments of one packet on a page lie end to end: each run of them is taken at
        // once. A short body (a cut file) gives what it holds, as a slice of it would.
        const auto takeRun = [&](qsizetype From, qsizetype To) {
            if (From < body.Size())
                packet.append(body.Data() + From, std::min(To, body.Size()) - From);
        };
        qsizetype at = 0;
        qsizetype runStart = 0;
        for (char value : page->Lacing) {
            const int length = uint8_t(value);
            at += length;
            if (length < 255) {
                takeRun(runStart, at);
                runStart = at;
                if (Headers.Packets.isEmpty())
                    Headers.CommentEnd = position + page->HeaderSize() + at;
                Headers.Packets.append(packet);
                packet.clear();
            }
        }
        takeRun(runStart, at);
        position = page->End();
        if (!Headers.Packets.isEmpty() && page->EndsPacket()) {
            Headers.End = position;
            Headers.LastFlags = page->Flags;
            Headers.LastGranule = page->Granule;
            return true;
        }
    }
    return false;
}

} // namespace

TOggHeaderPackets ReadOggHeaderPackets(const TFileHandle& File, int64_t At)
{
    TOggHeaderPackets headers;
    const std::optional<TOggPage> first = ReadOggPage(File, At);
    // The identification header is alone on the first page, which ends with it.
    if (!first || first->Lacing.isEmpty() || FirstPacketEnd(first->Lacing) != first->Lacing.size() - 1)
        return headers;
    if (!IdentifyCodec(File.Read(At + first->HeaderSize(), 8), headers.Codec))
        return headers;
    headers.Serial = first->Serial;
    headers.CommentStart = first->End();
    headers.Found = CollectPackets(File, headers.CommentStart, headers);
    return headers;
}

QByteArray BuildOggHeaderPages(const TOggHeaderPackets& Headers, const QByteArray& Comment, int& PageCount)
{
    QByteArray pages;
    PageCount = 0;
    QByteArray lacing;
    QByteArray body;
    bool packetEnded = false;
    bool continued = false;
    auto flush = [&](bool Last) {
        uint8_t flags = PageCount == 0 ? Headers.FirstFlags & ~OggFlagContinued : 0;
        if (continued)
            flags |= OggFlagContinued;
        if (Last)
            flags |= Headers.LastFlags & ~OggFlagContinued;
        const uint64_t granule = packetEnded ? Headers.LastGranule : NoGranule;
        pages += BuildOggPage(flags, granule, Headers.Serial, Headers.FirstSequence + PageCount, lacing, body);
        ++PageCount;
        lacing.clear();
        body.clear();
        packetEnded = false;
    };
    for (int i = 0; i < Headers.Packets.size(); ++i) {
        const QByteArray& packet = i == 0 ? Comment : Headers.Packets[i];
        const QByteArray values = OggLacing(packet.size());
        qsizetype at = 0;
        for (char value : values) {
            const int length = uint8_t(value);
            lacing += value;
            body += packet.mid(at, length);
            at += length;
            if (length < 255)
                packetEnded = true;
            if (lacing.size() == 255) {
                const bool more = i + 1 < Headers.Packets.size() || at < packet.size() || length == 255;
                flush(!more);
                continued = length == 255;
            }
        }
    }
    if (!lacing.isEmpty())
        flush(true);
    return pages;
}

bool CopyOggPagesRenumbered(const TFileHandle& From, int64_t At, TFileHandle& To, uint32_t Serial, int Shift)
{
    const int64_t size = From.Size();
    int64_t position = At;
    while (position < size) {
        const std::optional<TOggPage> page = ReadOggPage(From, position);
        if (!page)
            return CopyFileRange(From, position, size - position, To, To.Size());
        QByteArray bytes = From.Read(position, page->End() - position);
        if (page->Serial == Serial)
            RenumberOggPage(bytes, uint32_t(int64_t(page->Sequence) + Shift));
        if (!To.Write(To.Size(), bytes))
            return false;
        position = page->End();
    }
    return true;
}
