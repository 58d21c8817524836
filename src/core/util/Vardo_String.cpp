/*
 * Changes letter case and transliterates between Cyrillic and Latin, with ChangeCase choosing the
 * routine for a mode. Two kinds of case mapping stand side by side: LowerCaseRus and UpFirstLetter
 * look letters up in the paired alphabets, while MapLetters and CapitalizeWords use Qt's Unicode
 * mappings and so also change letters such as é. Both directions of transliteration search the
 * same table. The table and alphabets are constant, so calls share no changing state.
 */
#include "util/Vardo_String.h"

#include <QList>

#include <algorithm>
#include <array>

namespace {

struct TTranslitEntry {
    char16_t Cyrillic;
    const char* Latin;
};

// Lower-case letters in alphabetical order (ё after е), then the upper-case ones. The order
// decides TranslitToCyrillic among equal Latin texts.
constexpr std::array<TTranslitEntry, 66> TranslitTable{{
    {u'а', "a"},  {u'б', "b"},  {u'в', "v"},  {u'г', "g"},  {u'д', "d"},  {u'е', "e"},  {u'ё', "yo"},
    {u'ж', "zh"}, {u'з', "z"},  {u'и', "i"},  {u'й', "y"},  {u'к', "k"},  {u'л', "l"},  {u'м', "m"},
    {u'н', "n"},  {u'о', "o"},  {u'п', "p"},  {u'р', "r"},  {u'с', "s"},  {u'т', "t"},  {u'у', "u"},
    {u'ф', "f"},  {u'х', "h"},  {u'ц', "c"},  {u'ч', "ch"}, {u'ш', "sh"}, {u'щ', "ch"}, {u'ъ', "'"},
    {u'ы', "y"},  {u'ь', "'"},  {u'э', "e"},  {u'ю', "yu"}, {u'я', "ya"},
    {u'А', "A"},  {u'Б', "B"},  {u'В', "V"},  {u'Г', "G"},  {u'Д', "D"},  {u'Е', "E"},  {u'Ё', "Yo"},
    {u'Ж', "Zh"}, {u'З', "Z"},  {u'И', "I"},  {u'Й', "Y"},  {u'К', "K"},  {u'Л', "L"},  {u'М', "M"},
    {u'Н', "N"},  {u'О', "O"},  {u'П', "P"},  {u'Р', "R"},  {u'С', "S"},  {u'Т', "T"},  {u'У', "U"},
    {u'Ф', "F"},  {u'Х', "X"},  {u'Ц', "C"},  {u'Ч', "Ch"}, {u'Ш', "Sh"}, {u'Щ', "Ch"}, {u'Ъ', "'"},
    {u'Ы', "Y"},  {u'Ь', "'"},  {u'Э', "E"},  {u'Ю', "Yu"}, {u'Я', "Ya"},
}};

// The two alphabets run in parallel: a letter's index in one is the index of its other case in the
// other. A letter added to one must go into the other at the same place.
const QString LowerAlphabet = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюяabcdefghijklmnopqrstuvwxyz");
const QString UpperAlphabet = QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString RussianLetters = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
const QString WordDelimiters = QStringLiteral("\r\n '\".,()[]{}-_=!+@");

// The Cyrillic letter of the first entry whose Latin text equals latin, or a null char.
QChar CyrillicOf(QStringView latin)
{
    // The first match wins, so ch gives ч and never щ, which stands later with the same text.
    for (const TTranslitEntry& entry : TranslitTable)
        if (latin == QLatin1String(entry.Latin))
            return QChar(entry.Cyrillic);
    return QChar();
}

// Windows changes case letter for letter; so do these (no "ß" -> "SS").
QString MapLetters(const QString& s, char32_t (*map)(char32_t))
{
    QString out;
    out.reserve(s.size());
    // Goes by code points, not UTF-16 units, so a letter stored as a surrogate pair is mapped
    // whole.
    for (const char32_t c : s.toUcs4())
        out.append(QString::fromUcs4(std::array<char32_t, 1>{map(c)}.data(), 1));
    return out;
}

char32_t Upper(char32_t c)
{
    return QChar::toUpper(c);
}

char32_t Lower(char32_t c)
{
    return QChar::toLower(c);
}

} // namespace

QString TranslitToLatin(const QString& s)
{
    QString out;
    // No table entry has more than two Latin letters, so this room is enough for any text.
    out.reserve(s.size() * 2);
    for (const QChar c : s) {
        const auto entry = std::find_if(TranslitTable.begin(), TranslitTable.end(),
                                        [&](const TTranslitEntry& e) { return e.Cyrillic == c.unicode(); });
        // Digits, signs and Latin letters have no entry and pass through.
        if (entry == TranslitTable.end())
            out.append(c);
        else
            out.append(QLatin1String(entry->Latin));
    }
    return out;
}

QString TranslitToCyrillic(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Two letters are tried before one: in "zhuk" zh is taken as ж, and the result is "жук".
        // The last character has no partner and is looked up alone.
        if (i + 1 < s.size()) {
            const QChar pair = CyrillicOf(QStringView(s).mid(i, 2));
            if (!pair.isNull()) {
                out.append(pair);
                ++i;
                continue;
            }
        }
        const QChar single = CyrillicOf(QStringView(s).mid(i, 1));
        out.append(single.isNull() ? s.at(i) : single);
    }
    return out;
}

QString LowerCaseRus(const QString& s)
{
    QString out = s;
    for (QChar& c : out) {
        // Characters missing from the alphabet give -1 and stay as they are.
        const qsizetype at = UpperAlphabet.indexOf(c);
        if (at >= 0)
            c = LowerAlphabet.at(at);
    }
    return out;
}

QString UpFirstLetter(const QString& s)
{
    if (s.isEmpty())
        return s;
    // Everything after the first character is lowered, capitals of names included: "ВОЙНА И МИР"
    // becomes "Война и мир".
    QString out = LowerCaseRus(s.mid(1));
    const qsizetype at = LowerAlphabet.indexOf(s.at(0));
    // A first character that is not a lower-case letter of the alphabet, such as a capital or a
    // digit, is kept.
    out.prepend(at >= 0 ? UpperAlphabet.at(at) : s.at(0));
    return out;
}

QString CapitalizeWords(const QString& s)
{
    QString out = s;
    for (qsizetype i = 0; i < out.size(); ++i) {
        // The character before decides, so "hello-WORLD" becomes "Hello-World". That it has been
        // changed already does no harm, as delimiters have no case.
        const bool wordStart = i == 0 || WordDelimiters.contains(out.at(i - 1));
        out[i] = wordStart ? out.at(i).toUpper() : out.at(i).toLower();
    }
    return out;
}

bool ContainsCyrillic(const QString& s)
{
    // Lower-casing first lets the list of small letters serve for capitals too.
    return std::any_of(s.begin(), s.end(), [](QChar c) { return RussianLetters.contains(c.toLower()); });
}

QString ChangeCase(const QString& s, uint8_t mode)
{
    switch (mode) {
    case ccUpper: return MapLetters(s, Upper);
    case ccLower: return MapLetters(s, Lower);
    case ccFirstUpper: return UpFirstLetter(s);
    case ccEveryWord: return CapitalizeWords(s);
    // One Russian letter decides for the whole text: "тихий ДОН" becomes "Тихий дон", while "let
    // it be" becomes "Let It Be".
    case ccSmart: return ContainsCyrillic(s) ? UpFirstLetter(s) : CapitalizeWords(s);
    case ccToLatin: return TranslitToLatin(s);
    case ccToCyrillic: return TranslitToCyrillic(s);
    default: return s;
    }
}
