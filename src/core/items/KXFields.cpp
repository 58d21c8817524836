/*
 * Answers questions about catalogue fields from one constant table indexed by field code: data
 * type, caption, unit and the character that names the field in a template. Info is the guarded
 * way into that table; it strips the flag bit and sends codes past the end to the fkxNull row.
 * Around it stand the fixed field lists (editable, multi-line, display order), searched by
 * FieldSetIndexOf, and the conversion between stored ratings and the stars a user sees and types.
 * Bad user input and forbidden fields raise EKXError with a message in Russian.
 */
#include "items/KXFields.h"

#include "util/KXError.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace {

// How a template may name the field.
enum TTemplateUse : uint8_t {
    tuChar,      // by its character
    tuNone,      // no character; asking for it gives NUL
    tuForbidden, // asking for its character is an error
};

// One row of FieldTable. TemplateChar counts only with tuChar; in the other rows it is 0. Caption
// and Unit point to string literals, so nothing needs freeing.
struct TFieldInfo
{
    TFieldDataType DataType;
    char16_t TemplateChar;
    TTemplateUse TemplateUse;
    const char16_t* Caption;
    const char16_t* Unit;
};

constexpr TFieldInfo Str(char16_t c, const char16_t* caption)
{
    return {fdtString, c, tuChar, caption, u""};
}
// The default unit is for numbers shown bare, such as the disc serial.
constexpr TFieldInfo Int(char16_t c, const char16_t* caption, const char16_t* unit = u"")
{
    return {fdtInt, c, tuChar, caption, unit};
}
constexpr TFieldInfo Date(char16_t c, const char16_t* caption)
{
    return {fdtDate, c, tuChar, caption, u""};
}
// For rows a template cannot name. The use decides how FieldToTemplateChar reacts: tuForbidden
// raises, tuNone gives NUL.
constexpr TFieldInfo NoChar(TFieldDataType type, TTemplateUse use, const char16_t* caption)
{
    return {type, 0, use, caption, u""};
}

// One row per field code, in code order.
constexpr std::array<TFieldInfo, KXFieldCount + 1> FieldTable{{
    /* 0 fkxExist */ NoChar(fdtString, tuForbidden, u"Маркер удаления записи из базы данных"),
    /* 1 fkxCustMark */ NoChar(fdtString, tuForbidden, u"Флаги временных маркировок"),
    /* 2 fkxState */ Str(u'h', u"Флаги состояния записи"),
    /* 3 fkxMark */ Str(u'w', u"Флаги маркировок"),
    /* 4 fkxRate */ Int(u'z', u"Оценка", u"Звезд"),
    /* 5 fkxPlayCount */ Int(u'g', u"Число воспроизведений", u"раз"),
    /* 6 fkxPlayListEntryCnt */ Int(u'a', u"Число появлений в списке воспроизведения", u"раз"),
    /* 7 fkxAbsIndex */ NoChar(fdtInt, tuForbidden, u"Абслютный индекс базы"),
    /* 8 fkxRotation */ Int(u'y', u"Ротация композиции"),
    /* 9 fkxDiscSN */ Int(u'q', u"Серийный номер диска"),
    /* 10 fkxBitRate */ Int(u'b', u"Скорость потока", u"kbps"),
    /* 11 fkxSampleRate */ Int(u'r', u"Частота дискретизации", u"Hz"),
    /* 12 fkxAccesCount */ Int(u'#', u"Число обращений к файлу", u"раз"),
    /* 13 fkxSkipCount */ Int(u'&', u"Число прекращения воспроизведения файла", u"раз"),
    /* 14 fkxArtist */ Str(u'2', u"Исполнитель"),
    /* 15 fkxAlbumArtist */ Str(u'^', u"Исполнитель альбома"),
    /* 16 fkxAlbum */ Str(u'3', u"Альбом"),
    /* 17 fkxCopyright */ Str(u'8', u"Авторские права"),
    /* 18 fkxCUESheet */ Str(u'9', u"CUE"),
    /* 19 fkxTrack */ Str(u'n', u"Дорожка"),
    /* 20 fkxFilePath */ Str(u'p', u"Полное имя файла"),
    /* 21 fkxTitle */ Str(u'1', u"Название композиции"),
    /* 22 fkxURL */ Str(u'u', u"Ссылка на ресурс в интернете"),
    /* 23 fkxLirics */ Str(u'+', u"Лирика"),
    /* 24 fkxTrackList */ Str(u'*', u"Список треков"),
    /* 25 fkxGenre */ Str(u'4', u"Жанр"),
    /* 26 fkxLang */ Str(u'l', u"Язык исполнения"),
    /* 27 fkxDate */ Str(u'5', u"Дата"),
    /* 28 fkxComment */ Str(u'6', u"Комментарий"),
    /* 29 fkxTempo */ Str(u't', u"Темпоритм"),
    /* 30 fkxMod */ Str(u'!', u"Настроение"),
    /* 31 fkxGenreTree */ Str(u'A', u"Иерархия жанров"),
    /* 32 fkxGenreComment */ Str(u'B', u"Описание жанра"),
    /* 33 fkxFullAlbumName */ Str(u'C', u"Полное название альбома"),
    /* 34 fkxAlbumComment */ Str(u'D', u"Информация об альбоме"),
    /* 35 fkxAlbumLabel */ Str(u'E', u"Лейбл"),
    /* 36 fkxAlbumType */ Str(u'F', u"Тип альбома"),
    /* 37 fkxArtistComment */ Str(u'G', u"Информация об исполнителе"),
    /* 38 fkxArtistLang */ Str(u'H', u"Страна"),
    /* 39 fkxArtistImgFolder */ Str(u'I', u"Папка с фотографиями исполнителя"),
    /* 40 fkxArtistSub */ Str(u'J', u"Участники группы"),
    /* 41 fkxArtistSubOld */ Str(u'K', u"Бывшие участники группы"),
    /* 42 fkxArtistStartDate */ Str(u'L', u"Дата образования коллектива"),
    /* 43 fkxArtistSame */ Str(u'M', u"Похожие исполнители"),
    /* 44 fkxArtistAlbums */ Str(u'N', u"Дискография"),
    /* 45 fkxFileChanelMode */ Str(u'O', u"Режим каналов"),
    /* 46 fkxEncoder */ Str(u'P', u"Кодиковщик"),
    /* 47 fkxAdditional1 */ Str(u'0', u"Дополнительное поле №1"),
    /* 48 fkxAdditional2 */ Str(u'7', u"Дополнительное поле №2"),
    /* 49 fkxLastChangeListTime */ Date(u'j', u"Время последнего изменения"),
    /* 50 fkxLastPlayedTime */ Date(u'm', u"Время последнего воспроизведения"),
    /* 51 fkxAddedTime */ Date(u'k', u"Время добавления файла в базу данных"),
    /* 52 fkxFileDate */ Date(u'c', u"Дата последнего изменения файла"),
    /* 53 fkxHotPoint */ Date(u'@', u"Дата задания оценки"),
    /* 54 fkxFileSize */ Int(u's', u"Размер", u"kb"),
    /* 55 fkxTime */ Int(u'd', u"Продолжительность", u"секунд"),
    /* 56 fkxFileType */ Str(u'e', u"Тип файла"),
    /* 57 fkxAbsPath */ NoChar(fdtString, tuForbidden, u"Полное имя файла"),
    /* 58 fkxDriveName */ Str(u'x', u"Имя диска"),
    /* 59 fkxDriveType */ Str(u'i', u"Тип диска"),
    /* 60 fkxFolder */ Str(u'o', u"Папка"),
    /* 61 fkxFileName */ Str(u'f', u"Имя файла"),
    /* 62 fkxBPM */ Str(u'Q', u"Ударов в минуту"),
    /* 63 fkxGain */ Str(u'R', u"Усиление дорожки"),
    /* 64 fkxUserFlag */ Str(u'S', u"Флажок"),
    /* 65 fkxHiden */ NoChar(fdtString, tuNone, u"Скрытый"),
    /* 66 fkxNL */ NoChar(fdtString, tuNone, u"Нецензурный"),
    /* 67 fkxFlag4 */ Str(u'V', u"Флаг 4"),
    /* 68 fkxFlag5 */ Str(u'W', u"Флаг 5"),
    /* 69 fkxFlag6 */ Str(u'X', u"Флаг 6"),
    /* 70 fkxFlag7 */ Str(u'Y', u"Флаг 7"),
    /* 71 fkxFlag8 */ Str(u'Z', u"Флаг 8"),
    /* 72 fkxBrokenLink */ Str(u'v', u"Файл недоступен"),
    /* 73 fkxKarma */ Str(u'~', u"Рейтинг"),
    /* 74 fkxCUEShift */ NoChar(fdtString, tuForbidden, u"Смещение CUE"),
    /* 75 fkxPublisher */ Str(u'T', u"Издатель"),
    /* 76 fkxComposer */ Str(u'U', u"Композитор"),
    /* 77 fkxNull */ NoChar(fdtString, tuNone, u"error"),
}};

// Codes 77 to 90 double as the kinds of lists and tree nodes that views show.
constexpr std::array<const char16_t*, 14> ListKindCaptions{{
    u"error", u"Полное содержимое базы данных", u"Ветвь", u"Ветвь", u"Список",
    u"\"Разное\"", u"Результы поиска", u"Список воспроизведения",
    u"Группа списков воспроизведения", u"Результат обновления / добавления ресурса",
    u"Изменённый список", u"История воспроизведения", u"Полное содержимое дерева",
    u"Пользовательский фильтр",
}};

// Never reads outside the table, whatever the code: 149 is stripped to 21 and gives the title's
// row, while 100 lies past the end and gives the row of fkxNull.
const TFieldInfo& Info(TFields field)
{
    const uint8_t code = StripFieldFlag(field);
    return FieldTable[code <= fkxNull ? code : fkxNull];
}

QString Text(const char16_t* text)
{
    return QString::fromUtf16(text);
}

} // namespace

// Clears the top bit, which may mark a code without changing its field: 149 (0x95) becomes 21
// (0x15). The result lies between 0 and 127, so it can still exceed the last field code and needs
// a range check before it indexes the table.
TFields StripFieldFlag(uint8_t code)
{
    return static_cast<TFields>(code & 0x7F);
}

// Only negative codes are caught, so -1 becomes fkxNull. A code such as 100 passes unchanged and
// is treated as fkxNull later, by Info.
TFields FieldOrNull(int code)
{
    return code < 0 ? fkxNull : static_cast<TFields>(code);
}

TFieldDataType FieldDataType(TFields field)
{
    return Info(field).DataType;
}

QString FieldUnitSuffix(TFields field)
{
    return Text(Info(field).Unit);
}

// Does its own range check instead of using Info, because codes from fkxNull up have captions of
// their own as list kinds, which Info would fold into one row.
QString FieldCaption(uint8_t code)
{
    code = StripFieldFlag(code);
    if (code < fkxNull)
        return Text(FieldTable[code].Caption);
    // The first test has dealt with smaller codes, so the difference is not negative. Code 80
    // gives entry 3 and 90 the last one, 13; from 91 on the caption is a null string.
    if (code - fkxNull < int(ListKindCaptions.size()))
        return Text(ListKindCaptions[code - fkxNull]);
    return QString();
}

// The reverse of FieldToTemplateChar for fields that have a character. Case matters: 'h' is
// fkxState and 'H' is fkxArtistLang. The search runs in code order, so a new row must bring an
// unused character, or the lower code would hide it.
TFields TemplateCharToField(QChar c)
{
    for (int code = 0; code < KXFieldCount; ++code) {
        const TFieldInfo& info = FieldTable[code];
        // The use is tested as well as the character, since rows without one store 0 and a NUL
        // would otherwise match them.
        if (info.TemplateUse == tuChar && info.TemplateChar == c.unicode())
            return static_cast<TFields>(code);
    }
    throw EKXError(QStringLiteral("\"%1\" - Недопустимый для шаблона символ").arg(c));
}

// Has two outcomes for a field without a character, and callers must handle both: an exception for
// a forbidden field, and NUL for a tuNone one. Codes past the table count as fkxNull and so give
// NUL too.
QChar FieldToTemplateChar(TFields field)
{
    const TFieldInfo& info = Info(field);
    if (info.TemplateUse == tuForbidden)
        throw EKXError(QStringLiteral("%1 - Недопустимое для использования в шаблоне поле")
                           .arg(FieldCaption(field)));
    return QChar(info.TemplateChar);
}

// Scans the template for a reference to the field without expanding it. A reference is '%' or '&'
// followed by the field's character, or by '(' and four more characters before it. A field that
// may not stand in a template gives false, not an error.
bool TemplateUsesField(TFields field, const QString& templ)
{
    QChar c;
    try {
        c = FieldToTemplateChar(field);
    } catch (const EKXError&) {
        return false;
    }
    if (c.isNull()) // fields without a character are never referenced
        return false;
    // 1-based positions, as the template language counts them.
    const qsizetype length = templ.size();
    auto at = [&](qsizetype i) { return templ.at(i - 1); };
    qsizetype i = 1;
    // Stops before the last character, so at(i + 1) always exists and a lone '%' at the end is
    // ignored. In "%2 - %1", searched for '1', the pair at 1 fails, the scan steps to 3, and the
    // pair at 6 matches.
    while (i < length) {
        if (at(i) != u'%' && at(i) != u'&') {
            ++i;
            continue;
        }
        if (at(i + 1) == c)
            return true;
        // In the long form the field stands at i + 6: in "%(abcd1" the mark is at 1 and '1' at 7.
        // The length test keeps that read inside the template; a shorter rest is passed over as an
        // ordinary pair.
        if (at(i + 1) == u'(' && i + 6 <= length) {
            if (at(i + 6) == c)
                return true;
            // With the 2 added below this makes 7, so the scan goes on right after the field
            // character.
            i += 5;
        }
        // Skips both characters of the pair, so the second cannot start a reference: in "%%1" the
        // '1' is plain text.
        i += 2;
    }
    return false;
}

// Keeps the given order and any duplicates; only FieldSetInclude guards against repeats.
TFieldSet FieldSetFromArray(std::initializer_list<TFields> fields)
{
    return TFieldSet(fields);
}

// Compares codes exactly, so a code with the flag bit set is not found unless the caller strips it
// first. The search is linear and returns the first match, or -1. It also serves the display
// order, where the index is the position.
int FieldSetIndexOf(const TFieldSet& set, TFields field)
{
    for (size_t i = 0; i < set.size(); ++i)
        if (set[i] == field)
            return int(i);
    return -1;
}

// Appends at the end, so fields already in the set keep their indexes.
void FieldSetInclude(TFieldSet& set, TFields field)
{
    if (FieldSetIndexOf(set, field) < 0)
        set.push_back(field);
}

const TFieldSet& EditableFields()
{
    // Built on the first call and kept until the program ends, so the returned reference may be
    // held. Initialisation of a local static is thread-safe, and the list is constant afterwards.
    static const TFieldSet fields{
        fkxRate,         fkxPlayCount,    fkxPlayListEntryCnt, fkxRotation,      fkxAccesCount,
        fkxSkipCount,    fkxArtist,       fkxAlbumArtist,      fkxAlbum,         fkxCopyright,
        fkxCUESheet,     fkxTrack,        fkxTitle,            fkxURL,           fkxLirics,
        fkxGenre,        fkxLang,         fkxDate,             fkxComment,       fkxTempo,
        fkxMod,          fkxGenreTree,    fkxGenreComment,     fkxFullAlbumName, fkxAlbumComment,
        fkxAlbumLabel,   fkxAlbumType,    fkxArtistComment,    fkxArtistLang,    fkxArtistImgFolder,
        fkxArtistSub,    fkxArtistSubOld, fkxArtistStartDate,  fkxArtistSame,    fkxArtistAlbums,
        fkxAdditional1,  fkxAdditional2,  fkxFileName,         fkxBPM,           fkxGain,
        fkxUserFlag,     fkxHiden,        fkxNL,               fkxFlag4,         fkxFlag5,
        fkxFlag6,        fkxFlag7,        fkxFlag8,            fkxPublisher,     fkxComposer};
    return fields;
}

bool IsEditableField(TFields field)
{
    return FieldSetIndexOf(EditableFields(), field) >= 0;
}

// Independent of EditableFields: fkxTrackList is multi-line but not editable, so neither test can
// stand in for the other.
const TFieldSet& MultiLineFields()
{
    static const TFieldSet fields{fkxCUESheet,      fkxLirics,       fkxTrackList,  fkxComment,
                                  fkxGenreComment,  fkxAlbumComment, fkxArtistComment, fkxArtistSub,
                                  fkxArtistSubOld,  fkxArtistSame,   fkxArtistAlbums,  fkxAdditional2};
    return fields;
}

bool IsMultiLineField(TFields field)
{
    return FieldSetIndexOf(MultiLineFields(), field) >= 0;
}

// The position in this list is the rank FieldDisplayIndex returns, so moving a line changes the
// order for its callers. Fields may be absent, as fkxGain and fkxKarma are.
const std::vector<TFields>& FieldDisplayOrder()
{
    static const std::vector<TFields> order{
        fkxTitle, fkxArtist, fkxAlbumArtist, fkxAlbum, fkxGenre, fkxDate, fkxComment, fkxURL,
        fkxTrack, fkxLang, fkxTempo, fkxMod, fkxGenreTree, fkxGenreComment, fkxFullAlbumName,
        fkxAlbumComment, fkxAlbumLabel, fkxAlbumType, fkxArtistComment, fkxArtistLang,
        fkxArtistImgFolder, fkxArtistSub, fkxArtistSubOld, fkxArtistStartDate, fkxArtistSame,
        fkxArtistAlbums, fkxPublisher, fkxComposer, fkxFileChanelMode, fkxEncoder, fkxFileSize,
        fkxTime, fkxBitRate, fkxSampleRate, fkxFileName, fkxFolder, fkxDriveName, fkxFilePath,
        fkxFileType, fkxFileDate, fkxRotation, fkxRate, fkxPlayCount, fkxAccesCount,
        fkxSkipCount, fkxLastPlayedTime, fkxPlayListEntryCnt, fkxLastChangeListTime,
        fkxAddedTime, fkxHotPoint, fkxDiscSN, fkxDriveType, fkxState, fkxLirics, fkxTrackList,
        fkxAdditional1, fkxAdditional2, fkxCopyright, fkxCUESheet, fkxBPM, fkxUserFlag,
        fkxHiden, fkxNL, fkxBrokenLink,
    };
    return order;
}

int FieldDisplayIndex(TFields field)
{
    // The flag is stripped first, so 149 ranks like fkxTitle, at 0. A field missing from the order
    // gives -1, which would sort before it if used unchecked.
    return FieldSetIndexOf(FieldDisplayOrder(), StripFieldFlag(field));
}

// One star is 51 steps, so 0 to 255 covers 0 to 5 stars.
QString RateToStars(uint8_t rate)
{
    // Rounds in tenths of a star: 128 gives 1280 / 51 = 25.1, then 25, shown as 2.5. The 'g'
    // format drops a trailing zero, so 255 shows as 5.
    const double tenths = std::nearbyint(rate * 10.0 / 51.0); // ties to even
    return QLocale().toString(tenths / 10.0, 'g', 3);
}

uint8_t StarsToRate(const QString& stars)
{
    const QLocale locale;
    QString text = stars.trimmed();
    const QString separator = locale.decimalPoint();
    text.replace(u',', separator).replace(u'.', separator);
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (!ok)
        throw EKXError(QStringLiteral("\"%1\" - недопустимое числовое значение").arg(stars));
    // Cuts off the fraction: 2.5 stars make 127.5 and are stored as 127, which RateToStars shows
    // as 2.5 again.
    const double rate = std::trunc(value * 51.0);
    // Checked before the cast, since converting a double outside the target's range is undefined.
    // The test is written as a negation because comparisons with NaN are false. It applies after
    // truncation, so 5.01 stars (255.51) still give 255, while 5.02 (256.02) raises.
    if (!(rate >= 0 && rate <= 255)) // NaN and infinities included
        throw EKXError(QStringLiteral("Недопустимое значение для оценки."));
    return static_cast<uint8_t>(rate);
}
