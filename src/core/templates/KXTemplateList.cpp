/*
 * Keeps an ordered list of template strings, maps the negative IDs held by settings to list
 * positions, and moves the list to and from streams, files and one joined text. The stream and
 * file forms share ListText and TextLines as a matching pair. Their loaders decode into local
 * values and replace FItemList only at the end, so a load that returns false leaves the old list
 * in place.
 */
#include "templates/KXTemplateList.h"

#include "platform/AnsiCodePage.h"
#include "templates/KXTemplates.h"
#include "util/BroxStreamUtils.h"
#include "util/BroxTextUtils.h"
#include "util/KXError.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

QStringList TextLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // A text that ends in a line break adds no empty last item, while blank lines before that are
    // kept as empty items.
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

QString ListText(const QStringList& items)
{
    QString text;
    for (const QString& item : items)
        text += item + QStringLiteral("\r\n");
    return text;
}

namespace {

QString DecodeTextFile(const QByteArray& bytes)
{
    const auto encoding = QStringConverter::encodingForData(bytes);
    if (!encoding)
        return AnsiCodePage::ToUnicode(bytes);
    QStringDecoder decoder(*encoding); // drops the mark
    return decoder.decode(bytes);
}

} // namespace

void TKXFormatStrList::CheckFormatStr(const QString& formatStr)
{
    if (formatStr.contains(u'\r') || formatStr.contains(u'\n'))
        throw EKXError(QStringLiteral("Шаблон не может содержать перевод строки."));
    if (formatStr.contains(QChar(0x2022)))
        throw EKXError(QStringLiteral("Шаблон не может содержать знак «•»."));
}

int TKXFormatStrList::Add(const QString& formatStr)
{
    CheckFormatStr(formatStr);
    FItemList << formatStr;
    return Count() - 1;
}

void TKXFormatStrList::Del(int itemID)
{
    const int index = ItemIDToListIdx(itemID);
    if (index < 0)
        throw EKXError(QStringLiteral("Индекс списка вне допустимого диапазона (%1)").arg(-1 - itemID));
    // The item is gone before the callback runs, so the owner sees the shortened list. With three
    // templates, Del(-2) removes position 1, and the one that had ID -3 now has -2.
    FItemList.removeAt(index);
    if (OnDeleteItem)
        OnDeleteItem(this, itemID, index);
}

QString TKXFormatStrList::GetFormatString(int itemID) const
{
    // A field code turns into a negative position here, which GetShablon refuses: 0 becomes -1.
    return GetShablon(-1 - itemID);
}

QString TKXFormatStrList::GetShablon(int index) const
{
    if (index < 0 || index >= Count())
        throw EKXError(QStringLiteral("Индекс списка вне допустимого диапазона (%1)").arg(index));
    return FItemList.at(index);
}

int TKXFormatStrList::IndexOf(const QString& s) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItemList.at(i).compare(s, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TKXFormatStrList::ItemIDToListIdx(int itemID) const
{
    if (itemID >= 0)
        return -1;
    const int index = -1 - itemID;
    return index < Count() ? index : -1;
}

QString TKXFormatStrList::Preview(const QString& fmtString) const
{
    return DescribeTemplate(fmtString);
}

QString TKXFormatStrList::Preview(int fmtstrID) const
{
    return DescribeTemplate(GetFormatString(fmtstrID));
}

QString TKXFormatStrList::FormatStrs() const
{
    return JoinStrings(FItemList, FieldDelemiter);
}

void TKXFormatStrList::SetFormatStrs(const QString& text)
{
    SplitToStrings(FItemList, text, FieldDelemiter);
}

bool TKXFormatStrList::SaveToStream(QIODevice& stream) const
{
    try {
        const QString text = ListText(FItemList);
        // The count is in bytes: 4, then 2 for the mark and 2 per UTF-16 unit, so an empty list
        // must report 6 and a text of ten units 26.
        return WriteStreamString(text, stream) == 4 + 2 + 2 * text.size();
    } catch (...) {
        return false;
    }
}

bool TKXFormatStrList::LoadFromStream(QIODevice& stream)
{
    QString text;
    const int32_t read = ReadStreamString(text, stream);
    // An empty text alone is no error, since SaveToStream writes 6 bytes for an empty list; the
    // byte count tells that case from a failed read.
    if (read < 4 || (text.isEmpty() && read != 4 && read != 6))
        return false; // damaged or cut short: the list stays as it was
    FItemList = TextLines(text);
    return true;
}

bool TKXFormatStrList::SaveToFile(const QString& fileName) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Without the mark DecodeTextFile would take the UTF-8 bytes for ANSI text on the next load.
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += ListText(FItemList).toUtf8();
    // QSaveFile replaces the target only on commit, so a short write leaves an existing file
    // untouched.
    return file.write(bytes) == bytes.size() && file.commit();
}

bool TKXFormatStrList::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // readAll gives an empty array both for an empty file and for a failed read; only error()
    // tells them apart.
    if (file.error() != QFileDevice::NoError)
        return false;
    FItemList = TextLines(DecodeTextFile(bytes));
    return true;
}
