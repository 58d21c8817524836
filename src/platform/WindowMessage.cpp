/*
 * Packs window messages and their results into little-endian bytes and unpacks them again. The
 * decoder works on a growing receive buffer: it takes a frame off the front once all of it is
 * there, so a caller can append what arrives and call again until nothing comes back.
 */
#include "platform/WindowMessage.h"

#include <QtEndian>

namespace {

template <typename T> void Append(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

template <typename T> T Read(const QByteArray& in, int offset)
{
    return qFromLittleEndian<T>(in.constData() + offset);
}

} // namespace

QByteArray EncodeWindowMessage(const TWindowMessage& message)
{
    QByteArray out;
    out.reserve(MessageHeaderSize + message.Data.size());
    out.append(char(message.Kind));
    Append<uint32_t>(out, message.Msg);
    Append<int64_t>(out, message.WParam);
    Append<int64_t>(out, message.LParam);
    Append<uint32_t>(out, uint32_t(message.Data.size()));
    out.append(message.Data);
    return out;
}

std::optional<TWindowMessage> DecodeWindowMessage(QByteArray& buffer, bool& bad)
{
    bad = false;
    if (buffer.size() < MessageHeaderSize)
        return std::nullopt;
    const auto kind = uint8_t(buffer.at(0));
    // The size field follows 1 + 4 + 8 + 8 bytes, hence offset 21; the header ends at 25.
    const uint32_t size = Read<uint32_t>(buffer, 21);
    // Tested before waiting for the data, so a frame with an excessive size is refused from its
    // header alone. The bad frame stays in the buffer.
    if (kind < uint8_t(TMessageKind::mkSend) || kind > uint8_t(TMessageKind::mkGetText) || size > MaxMessageData) {
        bad = true;
        return std::nullopt;
    }
    if (buffer.size() - MessageHeaderSize < qsizetype(size))
        return std::nullopt;
    TWindowMessage message;
    message.Kind = TMessageKind(kind);
    message.Msg = Read<uint32_t>(buffer, 1);
    message.WParam = Read<int64_t>(buffer, 5);
    message.LParam = Read<int64_t>(buffer, 13);
    message.Data = buffer.mid(MessageHeaderSize, size);
    // Later frames stay in place: with 3 data bytes exactly 28 bytes go.
    buffer.remove(0, MessageHeaderSize + size);
    return message;
}

QByteArray EncodeMessageResult(int64_t result)
{
    QByteArray out;
    Append<int64_t>(out, result);
    return out;
}

std::optional<int64_t> DecodeMessageResult(const QByteArray& bytes)
{
    // Bytes after the eighth are ignored.
    if (bytes.size() < 8)
        return std::nullopt;
    return Read<int64_t>(bytes, 0);
}
