#include "ID3v2FrameText.h"

#include "TextCodec.h"
#include "TextHelpers.h"

namespace {

bool IsWide(uint8_t Encoding)
{
    return Encoding == 1 || Encoding == 2;
}

// The units of a wide text up to its terminator, without its byte-order mark, and their order.
struct TWideText {
    QByteArrayView Units;
    TByteOrder Order;
};

} // namespace

TTerminatedString FindTerminated(QByteArrayView Bytes, uint8_t Encoding)
{
    if (!IsWide(Encoding)) {
        const qsizetype zero = Bytes.indexOf('\0');
        return zero < 0 ? TTerminatedString{Bytes.size(), Bytes.size()} : TTerminatedString{zero, zero + 1};
    }
    for (qsizetype i = 0; i + 1 < Bytes.size(); i += 2)
        if (Bytes[i] == '\0' && Bytes[i + 1] == '\0')
            return {i, i + 2};
    return {Bytes.size() & ~qsizetype(1), Bytes.size()};
}

namespace {

// The units of a wide text from its start, after its byte-order mark, up to the end of Bytes.
TWideText MarkedWideText(QByteArrayView Bytes, uint8_t Encoding)
{
    TByteOrder order = Encoding == 2 ? TByteOrder::boBigEndian : TByteOrder::boLittleEndian;
    if (Encoding == 1 && Bytes.size() >= 2) {
        if (uchar(Bytes[0]) == 0xFE && uchar(Bytes[1]) == 0xFF) {
            order = TByteOrder::boBigEndian;
            Bytes = Bytes.sliced(2);
        } else if (uchar(Bytes[0]) == 0xFF && uchar(Bytes[1]) == 0xFE) {
            Bytes = Bytes.sliced(2);
        }
    }
    return {Bytes, order};
}

TWideText WideTextOf(QByteArrayView Bytes, uint8_t Encoding)
{
    const TWideText text = MarkedWideText(Bytes, Encoding);
    return {text.Units.first(FindTerminated(text.Units, 2).Length), text.Order};
}

QByteArray DecodeWide(QByteArrayView Bytes, uint8_t Encoding)
{
    const TWideText text = WideTextOf(Bytes, Encoding);
    return Utf16ToUtf8(text.Units, text.Order);
}

bool HasLanguage(const TID3v2Frame& Frame)
{
    return IsFrameID(Frame.ID, "COMM") || IsFrameID(Frame.ID, "USLT");
}

bool HasDescription(const TID3v2Frame& Frame)
{
    return HasLanguage(Frame) || IsFrameID(Frame.ID, "TXXX") || IsFrameID(Frame.ID, "WXXX");
}

QByteArray DecodeText(QByteArrayView Bytes, uint8_t Encoding)
{
    if (IsWide(Encoding))
        return DecodeWide(Bytes, Encoding);
    if (Encoding == 3)
        return UpToZero(Bytes).toByteArray();
    return AnsiToUtf8(UpToZero(Bytes));
}

void DecodeStringInto(QByteArrayView Bytes, uint8_t Encoding, QString& Text)
{
    if (IsWide(Encoding)) {
        const TWideText text = MarkedWideText(Bytes, Encoding);
        Utf16UpToZeroIntoString(text.Units, text.Order, Text);
    } else if (Encoding == 3) {
        Utf8IntoString(UpToZero(Bytes), Text);
    } else {
        AnsiIntoString(UpToZero(Bytes), Text);
    }
}

// Where the text of a frame with data stands, in which encoding, and whether it is a link's.
struct TFrameTextBytes {
    QByteArrayView Bytes;
    uint8_t Encoding = 0;
    bool Link = false;
};

TFrameTextBytes TextBytesOf(const TID3v2Frame& Frame)
{
    QByteArrayView data(Frame.Data);
    const uint8_t encoding = uint8_t(data[0]);
    data = data.sliced(1);
    // Text frames, nearly every frame a read decodes, have their text right after the encoding.
    if (Frame.ID.startsWith('T'))
        return {data, encoding, false};
    const bool languaged = HasLanguage(Frame);
    const bool link = !languaged && IsFrameID(Frame.ID, "WXXX");
    if (languaged)
        data = data.sliced(std::min<qsizetype>(3, data.size()));
    if (languaged || link)
        data = data.sliced(FindTerminated(data, encoding).Next);
    return {data, encoding, link};
}

} // namespace

QByteArray FrameLanguage(const TID3v2Frame& Frame)
{
    return HasLanguage(Frame) && Frame.Data.size() >= 4 ? Frame.Data.mid(1, 3) : QByteArray();
}

namespace {

// Whether a text of single bytes (UTF-8 where Utf8, else the code page) decodes to nothing.
bool SingleByteTextIsEmpty(QByteArrayView Bytes, bool Utf8)
{
    if (Bytes.isEmpty() || Utf8 || IsAscii(Bytes))
        return Bytes.isEmpty();
    // A code page of several bytes a character may make nothing of what it was given.
    return AnsiToUtf8(Bytes).isEmpty();
}

// The stored descriptor of a frame that has one and data, before its terminator.
QByteArrayView DescriptionBytes(const TID3v2Frame& Frame, uint8_t Encoding)
{
    QByteArrayView data = QByteArrayView(Frame.Data).sliced(1);
    if (HasLanguage(Frame))
        data = data.sliced(std::min<qsizetype>(3, data.size()));
    return data.first(FindTerminated(data, Encoding).Length);
}

} // namespace

QByteArray FrameDescription(const TID3v2Frame& Frame)
{
    if (!HasDescription(Frame) || Frame.Data.isEmpty())
        return {};
    const uint8_t encoding = uint8_t(Frame.Data[0]);
    return DecodeText(DescriptionBytes(Frame, encoding), encoding);
}

bool FrameDescriptionIsEmpty(const TID3v2Frame& Frame)
{
    if (!HasDescription(Frame) || Frame.Data.isEmpty())
        return true;
    const uint8_t encoding = uint8_t(Frame.Data[0]);
    const QByteArrayView bytes = DescriptionBytes(Frame, encoding);
    if (IsWide(encoding))
        return WideTextOf(bytes, encoding).Units.isEmpty(); // every unit gives a character
    return SingleByteTextIsEmpty(bytes, encoding == 3);
}

QByteArray FrameText(const TID3v2Frame& Frame)
{
    if (Frame.Data.isEmpty())
        return {};
    const TFrameTextBytes text = TextBytesOf(Frame);
    return text.Link ? AnsiToUtf8(UpToZero(text.Bytes)) : DecodeText(text.Bytes, text.Encoding);
}

bool FrameTextIsEmpty(const TID3v2Frame& Frame)
{
    if (Frame.Data.isEmpty())
        return true;
    const TFrameTextBytes text = TextBytesOf(Frame);
    if (!text.Link && IsWide(text.Encoding))
        return WideTextOf(text.Bytes, text.Encoding).Units.isEmpty(); // every unit gives a character
    return SingleByteTextIsEmpty(UpToZero(text.Bytes), !text.Link && text.Encoding == 3);
}

QString FrameString(const TID3v2Frame& Frame)
{
    QString text;
    FrameStringInto(Frame, text);
    return text;
}

void FrameStringInto(const TID3v2Frame& Frame, QString& Text)
{
    if (Frame.Data.isEmpty()) {
        Text.truncate(0);
        return;
    }
    const TFrameTextBytes text = TextBytesOf(Frame);
    if (text.Link)
        AnsiIntoString(UpToZero(text.Bytes), Text);
    else
        DecodeStringInto(text.Bytes, text.Encoding, Text);
}

QByteArray BuildTextFrameData(QByteArrayView ID, const QByteArray& Utf8, const QByteArray& Language,
                              const QByteArray& Description)
{
    static const QByteArray Bom("\xFF\xFE", 2);
    const QByteArray descriptor = Bom + Utf8ToUtf16LE(Description) + QByteArray(2, '\0');
    QByteArray data(1, '\x01');
    if (ID == "WXXX")
        return data + descriptor + Utf8ToAnsi(Utf8);
    if (ID == "COMM" || ID == "USLT")
        data += (Language.size() == 3 ? Language : QByteArray("eng")) + descriptor;
    return data + Bom + Utf8ToUtf16LE(Utf8);
}
