#pragma once
// The text of an ID3v2 frame as a UTF-8 tag value, and the frames the plug-in writes for a text.
//
// Stored text: an encoding byte (0 system code page, 1 UTF-16 with byte-order mark, 2 UTF-16
// big-endian, 3 UTF-8), then for "COMM" and "USLT" a 3-letter language and a descriptor, for
// "WXXX" a descriptor, each ended by a zero of the encoding's width; then the text, which ends
// at a zero of that width or at the end of the data. A "WXXX" URL is always single-byte.
// Written frames use encoding 1 with the byte-order mark FF FE and no terminator; a descriptor
// is written in the same encoding, with its terminator.
//
// Thread rules: pure functions, safe from any thread.

#include "ID3v2Frame.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

QByteArray FrameText(const TID3v2Frame& Frame);
// FrameText(Frame).isEmpty(), mostly without decoding the text.
bool FrameTextIsEmpty(const TID3v2Frame& Frame);
// QString::fromUtf8(FrameText(Frame)), decoded straight from the stored encoding.
QString FrameString(const TID3v2Frame& Frame);
// FrameString into Text, in place of what it held (TextCodec.h's ...IntoString).
void FrameStringInto(const TID3v2Frame& Frame, QString& Text);

// The 3-letter language of a "COMM" or "USLT" frame (empty for other frames or when the data
// is too short to hold one).
QByteArray FrameLanguage(const TID3v2Frame& Frame);
// The descriptor of a "COMM", "USLT", "TXXX" or "WXXX" frame as UTF-8, empty for other frames.
QByteArray FrameDescription(const TID3v2Frame& Frame);
// FrameDescription(Frame).isEmpty(), mostly without decoding the descriptor.
bool FrameDescriptionIsEmpty(const TID3v2Frame& Frame);

// The data of frame ID holding Utf8 (ID "COMM", "USLT", "WXXX" or an ordinary text frame).
// Language and Description label a "COMM" or "USLT" frame; Description labels "WXXX" too.
QByteArray BuildTextFrameData(QByteArrayView ID, const QByteArray& Utf8, const QByteArray& Language = "eng",
                              const QByteArray& Description = {});

// The length of a zero-terminated string of Encoding at the start of Bytes, and where the
// bytes after its terminator begin (the end when there is no terminator).
struct TTerminatedString {
    qsizetype Length = 0;
    qsizetype Next = 0;
};
TTerminatedString FindTerminated(QByteArrayView Bytes, uint8_t Encoding);
