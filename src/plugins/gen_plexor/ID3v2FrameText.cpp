#include "ID3v2FrameText.h"

#include "TextCodec.h"
#include "TextHelpers.h"

namespace {

bool IsWide(uint8_t Encoding)
{
    return Encoding == 1 || Encoding == 2;
}

QByteArray DecodeWide(QByteArrayView Bytes, uint8_t Encoding)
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
    return Utf16ToUtf8(Bytes.first(FindTerminated(Bytes, 2).Length), order);
}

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

QByteArray FrameText(const TID3v2Frame& Frame)
{
    QByteArrayView data(Frame.Data);
    if (data.isEmpty())
        return {};
    const uint8_t encoding = uint8_t(data[0]);
    data = data.sliced(1);
    if (Frame.ID == "COMM" || Frame.ID == "USLT")
        data = data.sliced(std::min<qsizetype>(3, data.size()));
    if (Frame.ID == "COMM" || Frame.ID == "USLT" || Frame.ID == "WXXX")
        data = data.sliced(FindTerminated(data, encoding).Next);
    if (Frame.ID == "WXXX")
        return AnsiToUtf8(UpToZero(data));
    if (IsWide(encoding))
        return DecodeWide(data, encoding);
    if (encoding == 3)
        return UpToZero(data).toByteArray();
    return AnsiToUtf8(UpToZero(data));
}

QByteArray BuildTextFrameData(QByteArrayView ID, const QByteArray& Utf8)
{
    static const QByteArray Bom("\xFF\xFE", 2);
    static const QByteArray EmptyDescriptor("\xFF\xFE\0\0", 4);
    QByteArray data(1, '\x01');
    if (ID == "WXXX")
        return data + EmptyDescriptor + Utf8ToAnsi(Utf8);
    if (ID == "COMM" || ID == "USLT")
        data += "eng" + EmptyDescriptor;
    return data + Bom + Utf8ToUtf16LE(Utf8);
}
