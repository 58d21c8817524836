/*
 * Converts between registry editor text and registry data in both directions. ParseRegFile()
 * decodes the bytes, joins wrapped lines and turns each line into an operation, without touching a
 * tree, so a faulty text changes nothing; ApplyRegOps() then replays the operations in file order.
 * WriteRegFile() walks a tree and writes text that the parser can read. String values are held as
 * UTF-16LE bytes, so the version 4 format, whose string data is in the ANSI code page, is
 * converted on both ways.
 */
#include "platform/RegFileText.h"

#include "platform/AnsiCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <optional>

namespace {

const QString Version5Header = QStringLiteral("Windows Registry Editor Version 5.00");
const QString Version4Header = QStringLiteral("REGEDIT4");

// The types whose data is text, which the version 4 format stores in the ANSI code page.
bool IsAnsiTextType(uint32_t type)
{
    return type == regSz || type == regExpandSz || type == regMultiSz;
}

// The byte-order marks are tested first, then the version 4 header, and only then is the encoding
// judged by the bytes. version4 becomes true only for a text without a mark that starts with that
// header, leading white space ignored.
QString DecodeFileText(const QByteArray& bytes, bool& version4)
{
    version4 = false;
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.trimmed().startsWith(Version4Header.toLatin1())) {
        version4 = true;
        return AnsiCodePage::ToUnicode(bytes);
    }
    // Without a byte-order mark: UTF-8 when the bytes are valid UTF-8, else the ANSI code page
    // (what the Windows registry editor assumes, and how the first-run defaults are written).
    QStringDecoder utf8(QStringDecoder::Utf8);
    // hasError() tells something only after the decoding, so the text is decoded before it is
    // known whether it will be used.
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? AnsiCodePage::ToUnicode(bytes) : text;
}

QByteArray Utf16Raw(const QString& text)
{
    // The last UTF-16 unit is cut off, since the callers need the bare text: hex data brings its
    // own zeros, and a file must not end in an extra one.
    QByteArray bytes = EncodeRegText(text);
    bytes.chop(2);
    return bytes;
}

// Unlike a reader that stops at the first zero, this keeps zeros as characters, so the separators
// of a multi-string survive the conversion. An odd last byte is dropped.
QString Utf16RawText(const QByteArray& data)
{
    QString text;
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        text.append(QChar(qFromLittleEndian<uint16_t>(data.constData() + i)));
    return text;
}

// Parses one value line from left to right. FPos is the next character to read and moves only
// forward; a failing step stores its message through Fail() and the false result is passed up
// unchanged.
class TLineParser {
public:
    TLineParser(const QString& line, bool version4) : FLine(line), FVersion4(version4) {}

    // Parses `"name"=data` or `@=data`; false with FError set when malformed.
    bool ParseValue(TRegFileOp& op)
    {
        // The name is read first because the data steps below replace op.Value as a whole and hand
        // the name over from it.
        if (!ParseName(op.Value.Name))
            return false;
        SkipBlanks();
        if (!Take(QLatin1Char('=')))
            return Fail(QStringLiteral("ожидался знак «=»"));
        SkipBlanks();
        // A lone "-" after the sign deletes the value: "a"=- removes "a", while "a"="-" sets it to
        // a hyphen.
        if (Take(QLatin1Char('-'))) {
            op.Kind = TRegFileOp::okDeleteValue;
            return AtEnd();
        }
        op.Kind = TRegFileOp::okValue;
        if (Peek() == QLatin1Char('"')) {
            QString text;
            if (!ParseQuoted(text))
                return false;
            op.Value = TRegValue::String(op.Value.Name, text);
            return AtEnd();
        }
        // "dword:" includes its colon, but "hex" does not, because a type in parentheses may stand
        // before the colon.
        if (TakeWord(QStringLiteral("dword:")))
            return ParseDword(op.Value);
        if (TakeWord(QStringLiteral("hex")))
            return ParseHex(op.Value);
        return Fail(QStringLiteral("неизвестный вид данных"));
    }

    QString Error() const { return FError; }

private:
    // Past the end this gives a null character, so Take() fails there for the signs it is asked
    // for and needs no length check.
    QChar Peek() const { return FPos < FLine.size() ? FLine.at(FPos) : QChar(); }
    bool Take(QChar c)
    {
        if (Peek() != c)
            return false;
        ++FPos;
        return true;
    }
    bool TakeWord(const QString& word)
    {
        // Near the end mid() returns fewer characters, which cannot equal the word.
        if (FLine.mid(FPos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        FPos += word.size();
        return true;
    }
    void SkipBlanks()
    {
        while (Peek() == QLatin1Char(' ') || Peek() == QLatin1Char('\t'))
            ++FPos;
    }
    bool Fail(const QString& error)
    {
        FError = error;
        return false;
    }
    // Only blanks may follow the data; even a comment after it is an error.
    bool AtEnd()
    {
        SkipBlanks();
        return FPos >= FLine.size() || Fail(QStringLiteral("лишние знаки в конце строки"));
    }

    bool ParseName(QString& name)
    {
        // "@" is the key's default value, held under an empty name.
        if (Take(QLatin1Char('@'))) {
            name.clear();
            return true;
        }
        return ParseQuoted(name);
    }

    bool ParseQuoted(QString& text)
    {
        if (!Take(QLatin1Char('"')))
            return Fail(QStringLiteral("ожидалась кавычка"));
        text.clear();
        while (FPos < FLine.size()) {
            const QChar c = FLine.at(FPos++);
            if (c == QLatin1Char('"'))
                return true;
            if (c == QLatin1Char('\\') && FPos < FLine.size() &&
                (FLine.at(FPos) == QLatin1Char('\\') || FLine.at(FPos) == QLatin1Char('"'))) {
                text.append(FLine.at(FPos++));
                continue;
            }
            text.append(c);
        }
        return Fail(QStringLiteral("нет закрывающей кавычки"));
    }

    bool ParseDword(TRegValue& value)
    {
        SkipBlanks();
        const qsizetype start = FPos;
        // Up to nine digits are taken although eight are allowed, so that a number that is too
        // long is reported as a bad number and not as surplus characters. "1f" gives 31.
        while (FPos < FLine.size() && FPos - start < 9 && IsHexDigit(FLine.at(FPos)))
            ++FPos;
        const qsizetype digits = FPos - start;
        if (digits == 0 || digits > 8)
            return Fail(QStringLiteral("неверное число dword"));
        value = TRegValue::Dword(value.Name, FLine.mid(start, digits).toUInt(nullptr, 16));
        return AtEnd();
    }

    bool ParseHex(TRegValue& value)
    {
        // Plain "hex:" means binary data. The number in parentheses is itself hexadecimal, so
        // hex(b) is type 11.
        uint32_t type = regBinary;
        if (Take(QLatin1Char('('))) {
            const qsizetype close = FLine.indexOf(QLatin1Char(')'), FPos);
            bool ok = false;
            // Without a closing parenthesis ok stays false, which leads to the same error as a bad
            // number.
            type = close < 0 ? 0 : FLine.mid(FPos, close - FPos).toUInt(&ok, 16);
            if (!ok)
                return Fail(QStringLiteral("неверный тип hex(...)"));
            FPos = close + 1;
        }
        if (!Take(QLatin1Char(':')))
            return Fail(QStringLiteral("ожидалось двоеточие после hex"));
        QByteArray bytes;
        if (!ParseHexBytes(bytes))
            return false;
        // Stored string data has to be UTF-16LE whatever the file's format: the version 4 bytes 41
        // 00 become 41 00 00 00.
        if (FVersion4 && (type == regSz || type == regExpandSz || type == regMultiSz))
            bytes = Utf16Raw(AnsiCodePage::ToUnicode(bytes));
        value = TRegValue::Binary(value.Name, bytes, type);
        // AtEnd() is not needed here, as ParseHexBytes() succeeds only at the end of the line.
        return true;
    }

    bool ParseHexBytes(QByteArray& bytes)
    {
        for (;;) {
            SkipBlanks();
            // The end of the line is accepted before any byte, so "hex:" gives empty data, and
            // after a comma, so "01,02," gives two bytes.
            if (FPos >= FLine.size())
                return true;
            // Each byte needs two digits. They are checked before the conversion because toUInt()
            // would also accept a sign.
            if (FPos + 1 >= FLine.size() || !IsHexDigit(FLine.at(FPos)) ||
                !IsHexDigit(FLine.at(FPos + 1)))
                return Fail(QStringLiteral("неверный байт в данных hex"));
            bytes.append(char(FLine.mid(FPos, 2).toUInt(nullptr, 16)));
            FPos += 2;
            SkipBlanks();
            if (FPos < FLine.size() && !Take(QLatin1Char(',')))
                return Fail(QStringLiteral("ожидалась запятая в данных hex"));
        }
    }

    static bool IsHexDigit(QChar c)
    {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    }

    // A reference, not a copy: the line must outlive the parser.
    const QString& FLine;
    bool FVersion4;
    qsizetype FPos = 0;
    QString FError;
};

// True when the line ends inside a quoted text (escapes \\ and \" taken into account).
bool EndsInsideQuotes(QStringView line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        // Outside quotes a backslash escapes nothing. Inside, the character after it is skipped,
        // so an escaped quote does not end the text.
        if (line[i] == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted && line[i] == QLatin1Char('\\') && i + 1 < line.size())
            ++i;
    }
    return quoted;
}

// Joins lines that end in a backslash (hex data wrapped by the editor) with the next one. A
// backslash inside quoted text is part of the text: a quoted value broken by a raw line break
// stays broken and is reported, instead of swallowing the next line.
QStringList LogicalLines(const QString& text, QList<int>& lineNumbers)
{
    const QStringList physical = text.split(QLatin1Char('\n'));
    QStringList lines;
    for (int i = 0; i < physical.size(); ++i) {
        QString line = physical.at(i);
        // Lines are split at the line feed, so a carriage return is removed here and both kinds of
        // line ending are read.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const int number = i + 1;
        // Key lines are left out, as a backslash in them belongs to a path. On the last line there
        // is nothing to join, so its backslash stays and the parser meets it.
        while (!line.startsWith(QLatin1Char('[')) && line.trimmed().endsWith(QLatin1Char('\\')) &&
               !EndsInsideQuotes(line) && i + 1 < physical.size()) {
            line = line.trimmed();
            line.chop(1);
            line += physical.at(++i).trimmed();
        }
        lines.append(line);
        lineNumbers.append(number);
    }
    return lines;
}

TRegFileParse ParseFailure(int line, const QString& error)
{
    // A fresh result, so the operations collected before the bad line are not passed on.
    TRegFileParse result;
    result.Error = QStringLiteral("Строка %1: %2").arg(line).arg(error);
    return result;
}

} // namespace

TRegFileParse ParseRegFile(const QByteArray& bytes)
{
    bool version4 = false;
    const QString text = DecodeFileText(bytes, version4);
    QList<int> numbers;
    const QStringList lines = LogicalLines(text, numbers);
    TRegFileParse result;
    bool headerSeen = false;
    QString currentKey;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        // Blank lines and comments are skipped before the header test, so they may precede the
        // header.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (!headerSeen) {
            if (line != Version5Header && line != Version4Header)
                return ParseFailure(numbers.at(i), QStringLiteral("это не текст реестра (нет заголовка)"));
            headerSeen = true;
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                return ParseFailure(numbers.at(i), QStringLiteral("нет закрывающей скобки раздела"));
            QString name = line.mid(1, line.size() - 2).trimmed();
            TRegFileOp op;
            op.Kind = TRegFileOp::okKey;
            if (name.startsWith(QLatin1Char('-'))) {
                op.Kind = TRegFileOp::okDeleteKey;
                name.remove(0, 1);
            }
            // An empty result stands for a root key that is not known.
            op.KeyPath = CanonicalRegKeyPath(name);
            if (op.KeyPath.isEmpty())
                return ParseFailure(numbers.at(i), QStringLiteral("неизвестный корневой раздел «%1»").arg(name));
            // Checked while parsing, before ApplyRegOps() could create the keys of the path.
            if (RegPathTooDeep(SplitRegPath(op.KeyPath)))
                return ParseFailure(numbers.at(i), RegPathTooDeepMessage());
            // A deleted key does not become the current one: a value line right after [-key] is
            // reported as being outside a key.
            currentKey = op.Kind == TRegFileOp::okKey ? op.KeyPath : QString();
            // The key gets an operation of its own, so a key without values is created too.
            result.Ops.push_back(op);
            continue;
        }
        if (currentKey.isEmpty())
            return ParseFailure(numbers.at(i), QStringLiteral("параметр вне раздела"));
        TRegFileOp op;
        op.KeyPath = currentKey;
        TLineParser parser(line, version4);
        if (!parser.ParseValue(op))
            return ParseFailure(numbers.at(i), parser.Error());
        result.Ops.push_back(op);
    }
    // Reached by an empty text or one with nothing but comments.
    if (!headerSeen)
        return ParseFailure(1, QStringLiteral("это не текст реестра (нет заголовка)"));
    result.Ok = true;
    return result;
}

// The order of the operations matters: a key that is deleted and then named again starts empty.
// cachedPath points into ops, and whenever it is set, cachedKey is the key at that path.
void ApplyRegOps(TRegKey& root, const std::vector<TRegFileOp>& ops)
{
    // Values come grouped under their key: look each key up once.
    const QString* cachedPath = nullptr;
    TRegKey* cachedKey = nullptr;
    for (const TRegFileOp& op : ops) {
        if (op.Kind == TRegFileOp::okDeleteKey) {
            root.Remove(SplitRegPath(op.KeyPath));
            // The removed sub-tree may contain the cached key, so the cache is dropped whatever
            // its path is.
            cachedPath = nullptr;
            continue;
        }
        if (!cachedPath || *cachedPath != op.KeyPath) {
            const QStringList parts = SplitRegPath(op.KeyPath);
            // Deleting a value only searches, so it does not create a missing key.
            cachedKey = op.Kind == TRegFileOp::okDeleteValue ? root.Find(parts) : &root.FindOrCreate(parts);
            // A miss is not cached; a later operation that sets a value at the same path then
            // creates the key instead of using the null pointer.
            cachedPath = cachedKey ? &op.KeyPath : nullptr;
        }
        if (op.Kind == TRegFileOp::okValue)
            cachedKey->SetValue(op.Value);
        else if (op.Kind == TRegFileOp::okDeleteValue && cachedKey)
            cachedKey->RemoveValue(op.Value.Name);
    }
}

namespace {

// The counterpart of ParseQuoted(): C:\a is written as "C:\\a".
void AppendQuoted(QString& out, QStringView text)
{
    out += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
}

// The editor's layout of hex data: lines of at most 80 characters, continued with a backslash
// and indented by two blanks.
void AppendHexData(QString& out, qsizetype prefixWidth, const QByteArray& bytes)
{
    static const char digits[] = "0123456789abcdef";
    qsizetype width = prefixWidth;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = uint8_t(bytes.at(i));
        out += QLatin1Char(digits[byte >> 4]);
        out += QLatin1Char(digits[byte & 15]);
        width += 2;
        // Leaving before the comma keeps the last byte without one.
        if (i + 1 == bytes.size())
            break;
        out += QLatin1Char(',');
        ++width;
        // A pass starts with a width of at most 76 and adds two digits and a comma, so with the
        // backslash a line reaches at most 80. After the 8 characters of "a"=hex: the first line
        // takes 23 bytes (8 + 69 = 77), and each full line after it takes 25 (2 + 75 = 77).
        if (width > 76) {
            out += QLatin1String("\\\r\n  ");
            width = 2;
        }
    }
}

// The text of a string value that can be written quoted: one line, ending in its one zero.
std::optional<QString> PlainText(const TRegValue& value)
{
    if (value.Type != regSz || value.Data.size() < 2 || value.Data.size() % 2 != 0)
        return std::nullopt;
    // The units before the closing zero. For "AB" the data has 6 bytes and units is 2; the loop
    // runs to index 2 inclusive to check the zero there. Two zero bytes alone give an empty text.
    const qsizetype units = value.Data.size() / 2 - 1;
    QString text(units, Qt::Uninitialized);
    for (qsizetype i = 0; i <= units; ++i) {
        const char16_t c = qFromLittleEndian<uint16_t>(value.Data.constData() + i * 2);
        if (i == units)
            return c == 0 ? std::optional<QString>(text) : std::nullopt;
        // An earlier zero or a line break cannot stand in quoted text. The caller then writes hex
        // data, which keeps every byte.
        if (c == 0 || c == u'\r' || c == u'\n')
            return std::nullopt;
        text[i] = QChar(c);
    }
    return std::nullopt;
}

void AppendValueLine(QString& out, const TRegValue& value, TRegFileFormat format)
{
    // Remembered so that the width already used on this line, name included, can be passed to
    // AppendHexData().
    const qsizetype lineStart = out.size();
    if (value.Name.isEmpty())
        out += QLatin1Char('@');
    else
        AppendQuoted(out, value.Name);
    out += QLatin1Char('=');
    if (const auto text = PlainText(value)) {
        AppendQuoted(out, *text);
    } else if (value.Type == regDword && value.Data.size() == 4) {
        // Padded to eight digits: 31 is written as dword:0000001f. A dword whose data is not 4
        // bytes long goes to the hex branch, which keeps its bytes and type.
        out += QStringLiteral("dword:%1").arg(value.Number(), 8, 16, QLatin1Char('0'));
    } else {
        QByteArray data = value.Data;
        if (format == TRegFileFormat::rfVersion4 && IsAnsiTextType(value.Type))
            data = AnsiCodePage::FromUnicode(Utf16RawText(value.Data));
        out += value.Type == regBinary ? QStringLiteral("hex:") : QStringLiteral("hex(%1):").arg(value.Type, 0, 16);
        AppendHexData(out, out.size() - lineStart, data);
    }
    out += QLatin1String("\r\n");
}

// Writes a key and its sub-tree, parents before children, without recursion. A key that holds
// no values but has sub-keys gets no line of its own: the lines of its sub-keys create it, so
// a deep chain of keys is written as one path instead of every one of its prefixes.
void WriteTree(const TRegKey& top, const QString& topPath, TRegFileFormat format, QString& out)
{
    struct TPending {
        const TRegKey* Key;
        QString Path;
    };
    std::vector<TPending> pending{{&top, topPath}};
    std::vector<const TRegKey*> children;
    while (!pending.empty()) {
        // Moved out before pop_back() destroys the element; next.Path is still needed for the
        // children below.
        TPending next = std::move(pending.back());
        pending.pop_back();
        const TRegKey& key = *next.Key;
        // A key with neither values nor sub-keys does get its line, as nothing else would create
        // it on reading.
        if (!key.Values().empty() || !key.HasChildren()) {
            out += QLatin1Char('[') + next.Path + QStringLiteral("]\r\n");
            for (const TRegValue& value : key.Values())
                AppendValueLine(out, value, format);
            out += QStringLiteral("\r\n");
        }
        children.clear();
        key.ForEachChild([&](const TRegKey& child) { children.push_back(&child); });
        // The stack gives back the last entry first, so the children are pushed in reverse and
        // come out in their own order, each with its whole sub-tree before the next.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back({*it, next.Path + QLatin1Char('\\') + (*it)->Name()});
    }
}

} // namespace

QByteArray WriteRegFile(const TRegKey& root, const QString& keyPath, TRegFileFormat format)
{
    QString text = (format == TRegFileFormat::rfVersion4 ? Version4Header : Version5Header) +
                   QStringLiteral("\r\n\r\n");
    // An empty path writes each top-level key under its own name. A path that is not found leaves
    // only the header.
    if (keyPath.isEmpty()) {
        root.ForEachChild([&](const TRegKey& child) { WriteTree(child, child.Name(), format, text); });
    } else if (const TRegKey* key = root.Find(SplitRegPath(keyPath))) {
        WriteTree(*key, keyPath, format, text);
    }
    switch (format) {
    case TRegFileFormat::rfVersion5Utf16:
        // DecodeFileText() recognises UTF-16 by this mark alone. The UTF-8 format is written
        // without a mark and is recognised on reading because its bytes are valid UTF-8.
        return QByteArray("\xFF\xFE") + Utf16Raw(text);
    case TRegFileFormat::rfVersion5Utf8:
        return text.toUtf8();
    case TRegFileFormat::rfVersion4:
        return AnsiCodePage::FromUnicode(text);
    }
    return QByteArray();
}
