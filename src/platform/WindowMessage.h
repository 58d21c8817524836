#pragma once
// One message between windows, as the endpoints carry it across processes, and its frame on
// the socket. The numbers are those of Windows: a message code, two pointer-sized arguments
// and, for copy-data, the bytes that lpData points at.
//
// Frame (little-endian): uint8 kind, uint32 message, int64 wParam, int64 lParam,
// uint32 N, N data bytes. The answer of a send or a copy-data: int64 result. The answer of a
// get-text: int64 N (characters), then N UTF-16LE characters without a NUL.

#include <QByteArray>

#include <cstdint>
#include <optional>

enum : uint32_t {
    WM_GETTEXT = 0x000D,
    WM_COPYDATA = 0x004A,
    WM_USER = 0x0400,
};

enum class TMessageKind : uint8_t {
    mkSend = 1,     // the sender waits for the result
    mkPost = 2,     // no answer
    mkCopyData = 3, // WM_COPYDATA: wParam the sender's word, lParam dwData, Data the bytes
    mkGetText = 4,  // WM_GETTEXT: wParam the room in characters with the NUL; the window's text
};

struct TWindowMessage
{
    TMessageKind Kind = TMessageKind::mkSend;
    uint32_t Msg = 0;
    int64_t WParam = 0;
    int64_t LParam = 0;
    QByteArray Data;
};

// Larger data is refused before anything is allocated.
constexpr uint32_t MaxMessageData = 16u << 20;
constexpr int MessageHeaderSize = 1 + 4 + 8 + 8 + 4;

QByteArray EncodeWindowMessage(const TWindowMessage& message);

// Takes one whole frame from the front of buffer. nullopt while the frame is incomplete;
// bad is set for a frame that can never be valid (unknown kind, data too large).
std::optional<TWindowMessage> DecodeWindowMessage(QByteArray& buffer, bool& bad);

QByteArray EncodeMessageResult(int64_t result);
std::optional<int64_t> DecodeMessageResult(const QByteArray& bytes);
