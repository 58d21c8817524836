/*
 * Checks a list of named filters and a finder that searches database items by text. Saved turns a
 * list into bytes and Load reads them back through an in-memory buffer, while StreamOfCodes builds
 * a stream by hand, so that the reader is also tested without the writer. The stream tests fix the
 * byte layout, the renumbering of older field codes and what stays in the list when reading fails.
 * Later tests load the default filters, run them on items of a TKXDataBase, and then try the
 * finder's modes, its searches by example and its stored settings.
 */
#include "browse/KXFilterList.h"
#include "browse/KXFinder.h"
#include "catalogue/KXDataBase.h"
#include "util/KXError.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// A failed save is recorded without stopping the test, so the caller still gets whatever bytes
// were written.
QByteArray Saved(const TFilterList& list)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(list.SaveToStream(buffer));
    return bytes;
}

// The bytes come by value because QBuffer needs a non-const array to work on, and this copy lives
// until the read is over. The result is passed on unchecked since several tests expect false. The
// version comes from the caller, not from the int32 that follows the signature.
bool Load(TFilterList& list, QByteArray bytes, int32_t version = KXCurrentStreamVersion)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return list.LoadFromStream(buffer, version);
}

// A stream of one filter with frames on the given raw field codes, byte by byte.
QByteArray StreamOfCodes(std::initializer_list<uint8_t> codes)
{
    // The head takes 34 bytes: the signature (26), an int32 that stays 1 whatever version is later
    // passed to Load, and the filter count.
    QByteArray bytes("Korvex FilterList bin data");
    const auto int32 = [&](int32_t v) {
        char le[4];
        qToLittleEndian(v, le);
        bytes.append(le, 4);
    };
    int32(1);
    int32(1);
    // A string is stored as its length in bytes, the mark FF FE and UTF-16 little-endian units.
    // The length counts the mark, so the one-letter name gives 2 + 2 = 4.
    int32(2 + 2);
    bytes.append("\xFF\xFE", 2);
    bytes.append("f\0", 2);
    int32(int32_t(codes.size()));
    for (uint8_t code : codes) {
        // The 27 zero bytes stand for two int32 limits (8), two double dates (16) and one byte
        // each for mode, Revers and CaseSens (3). The closing string is empty but keeps its mark,
        // hence length 2 and not 0. A frame like this takes 1 + 27 + 4 + 2 = 34 bytes.
        bytes.append(char(code));
        bytes.append(QByteArray(27, '\0'));
        int32(2);
        bytes.append("\xFF\xFE", 2);
    }
    return bytes;
}

} // namespace

TEST(FilterList, StreamRoundTripByteForByte)
{
    TFilterList list;
    TKXFilter* a = list.Add(u"Ремиксы"_qs);
    // The numbers differ from each other so that two swapped fields would show. AddFrame takes the
    // maximum before the minimum and case sensitivity before Revers, whereas the stream holds
    // Revers before CaseSens.
    a->AddFrame(fkxTitle, u"remix\r\nmix"_qs, -5, 7, 1.5, 2.25, 2, true, false);
    a->AddFrame(fkxBitRate, QString(), 191, 0, 0, 0, 1, false, true);
    list.Add(u"Пустой"_qs);
    const QByteArray bytes = Saved(list);

    // signature, version, count; then the first filter's name, frame count and first frame
    EXPECT_EQ(bytes.left(26), QByteArray("Korvex FilterList bin data"));
    EXPECT_EQ(qFromLittleEndian<int32_t>(bytes.constData() + 26), 1);
    EXPECT_EQ(qFromLittleEndian<int32_t>(bytes.constData() + 30), 2);
    // After the 34 byte head come the name's length (4), its mark (2), 7 letters of 2 bytes and
    // the frame count (4), so the first frame starts at 58 and its count sits at 54.
    const int frame = 34 + 4 + 2 + 2 * 7 + 4;
    EXPECT_EQ(qFromLittleEndian<int32_t>(bytes.constData() + frame - 4), 2);
    EXPECT_EQ(uint8_t(bytes[frame]), fkxTitle);
    EXPECT_EQ(qFromLittleEndian<int32_t>(bytes.constData() + frame + 1), -5);
    EXPECT_EQ(qFromLittleEndian<int32_t>(bytes.constData() + frame + 5), 7);
    EXPECT_EQ(qFromLittleEndian<double>(bytes.constData() + frame + 9), 1.5);
    EXPECT_EQ(qFromLittleEndian<double>(bytes.constData() + frame + 17), 2.25);
    // Mode 2, Revers false, CaseSens true. The explicit length 3 is needed because the literal has
    // a zero byte in the middle, where a plain C string would end.
    EXPECT_EQ(bytes.mid(frame + 25, 3), QByteArray("\x02\x00\x01", 3));

    TFilterList loaded;
    int changes = 0;
    // Two filters are read but one change is expected: a load reports once as a whole.
    loaded.OnChange = [&](TFilterList*) { ++changes; };
    ASSERT_TRUE(Load(loaded, bytes));
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(loaded.Count(), 2);
    const TFilterFrameRec f = loaded.GetFilter(0)->GetItem(0);
    EXPECT_EQ(f->StringValues, QStringList({u"remix"_qs, u"mix"_qs})); // refreshed, with case
    EXPECT_EQ(loaded.GetFilter(0)->GetItem(1)->Revers, true);
    // Saving again must give the same bytes, which also covers the second frame and the empty
    // second filter, whose offsets are not checked above.
    EXPECT_EQ(Saved(loaded), bytes);
}

TEST(FilterList, OlderVersionsAreRenumbered)
{
    struct Case { int32_t version; uint8_t stored, expected; };
    // The version 7 rows fit two shifts in a row: 32 + 9 = 41, and 41 as stored by version 8 reads
    // as 41 + 7 = 48. The rows sit at the edges: 30 stays and 31 moves in version 7, 40 stays and
    // 41 moves in version 8. The rows for versions 9 and 12 keep their codes.
    const Case cases[] = {
        {7, 30, 30}, {7, 31, 40}, {7, 32, 48}, {7, 35, 51}, {8, 31, 31}, {8, 41, 48}, {8, 40, 40},
        {9, 41, 41}, {12, 76, 76},
    };
    for (const Case& c : cases) {
        // The function is checked alone and then through a whole load, since a correct table is of
        // no use if the reader does not apply it to the frames.
        EXPECT_EQ(RenumberFilterField(c.stored, c.version), c.expected) << c.version << " " << int(c.stored);
        TFilterList list;
        ASSERT_TRUE(Load(list, StreamOfCodes({c.stored}), c.version));
        EXPECT_EQ(list.GetFilter(0)->GetItem(0)->Field, c.expected);
    }
}

TEST(FilterList, LoadingAppendsAndKeepsNamesUnique)
{
    TFilterList source;
    source.Add(u"Rock"_qs)->AddFrame(fkxGenre, u"new"_qs, 0, 0, 0, 0, 2, false, false);
    source.Add(u""_qs);
    source.Add(u"Рок"_qs);
    const QByteArray bytes = Saved(source);

    TFilterList list;
    // The filter already in the list wins: Rock from the stream counts as the same name as ROCK
    // and is dropped with its frame, so the value stays "old". The empty name adds nothing either,
    // and only Рок is appended, giving 2 + 1 = 3.
    list.Add(u"ROCK"_qs)->AddFrame(fkxGenre, u"old"_qs, 0, 0, 0, 0, 2, false, false);
    list.Add(u"РОК"_qs); // Cyrillic letters keep their case in name comparisons
    ASSERT_TRUE(Load(list, bytes));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetFilter(0)->GetItem(0)->StringValue, u"old"_qs);
    EXPECT_EQ(list.GetFilter(2)->FilterName(), u"Рок"_qs);
    EXPECT_EQ(list.IndexOf(u"rOcK"_qs), 0);
    EXPECT_FALSE(list.IsValidName(u"rock"_qs));
    EXPECT_FALSE(list.IsValidName(QString()));
}

TEST(FilterList, DamagedStreams)
{
    TFilterList list;
    list.Add(u"kept"_qs);
    int changes = 0;
    list.OnChange = [&](TFilterList*) { ++changes; };
    // Only the last character of the signature differs. That is enough to refuse the stream before
    // the list is touched, so there is no change to report.
    EXPECT_FALSE(Load(list, QByteArray("Korvex FilterList bin dat_") + QByteArray(8, '\0')));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(changes, 0);

    TFilterList source;
    source.Add(u"one"_qs)->AddFrame(fkxTitle, u"x"_qs, 0, 0, 0, 0, 2, false, false);
    source.Add(u"two"_qs);
    // The last filter has no frames, so the stream ends with its int32 frame count. Dropping 2
    // bytes leaves half of that number, after the filter's name was already complete.
    const QByteArray whole = Saved(source);
    // Cut inside the last filter's frame count: the filters read so far stay, the result is false.
    TFilterList cut;
    EXPECT_FALSE(Load(cut, whole.left(whole.size() - 2)));
    EXPECT_EQ(cut.Count(), 2);
    // A count that promises more filters than the stream holds stops at its end, true.
    QByteArray more = whole;
    // The filter count sits at offset 30, behind the signature (26) and the first int32 (4). Here
    // the data ends exactly between two filters, which is why the result is true, unlike the cut
    // above.
    qToLittleEndian<int32_t>(1000000000, more.data() + 30);
    TFilterList many;
    EXPECT_TRUE(Load(many, more));
    EXPECT_EQ(many.Count(), 2);
    // A frame count far beyond the stream reads only the frames that are there.
    QByteArray frames = StreamOfCodes({21});
    // The name takes 4 + 4 bytes after the head, so the frame count is at offset 42. The loop has
    // to end with the data, not with the count. The result of Load is left open here.
    qToLittleEndian<int32_t>(2000000000, frames.data() + 34 + 4 + 4);
    TFilterList huge;
    Load(huge, frames);
    ASSERT_EQ(huge.Count(), 1);
    EXPECT_EQ(huge.GetFilter(0)->Count(), 1);
}

TEST(FilterList, BadPatternLoadsAndReportsFalse)
{
    TFilterList source;
    // The range in [z-a] runs backwards and does not compile in mode 6. Both filters are still
    // read, so false from a load can mean a bad pattern as well as a cut stream.
    source.Add(u"bad"_qs)->AddFrame(fkxTitle, u"[z-a]"_qs, 0, 0, 0, 0, 6, false, false);
    source.Add(u"good"_qs)->AddFrame(fkxTitle, u"a"_qs, 0, 0, 0, 0, 2, false, false);
    TFilterList list;
    EXPECT_FALSE(Load(list, Saved(source)));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetFilter(1)->GetItem(0)->StringValues, QStringList({u"A"_qs})); // the rest was refreshed
    // Loading turns the pattern error into false, while a direct Refresh throws it.
    EXPECT_THROW(list.Refresh(), EKXError);
}

TEST(FilterList, EditingOperations)
{
    TFilterList list;
    std::vector<QString> deleted;
    // The handler reads the filter's name, so it must be called while the filter still exists.
    list.OnDelete = [&](TFilterList*, TKXFilter* f) { deleted.push_back(f->FilterName()); };
    list.Add(u"a"_qs);
    list.Add(u"b"_qs);
    list.Add(u"c"_qs);
    // The swap gives c, b, a. Del(1) then removes b, and Del(7) lies outside the list: it removes
    // nothing and does not call OnDelete.
    list.Exchange(0, 2);
    EXPECT_EQ(list.GetFilter(0)->FilterName(), u"c"_qs);
    list.Del(1);
    list.Del(7);
    EXPECT_EQ(deleted, std::vector<QString>({u"b"_qs}));
    EXPECT_EQ(list.Filter(u"A"_qs), list.GetFilter(1));
    EXPECT_EQ(list.GetFilter(-1), nullptr);

    auto replacement = std::make_unique<TKXFilter>(u"d"_qs);
    replacement->AddFrame(fkxTitle, u"q"_qs, 0, 0, 0, 0, 2, false, false);
    // The list takes over the filter, and the test calls no Refresh itself: the upper-case Q shows
    // that the frame is ready for matching without case.
    list.SetFilter(0, std::move(replacement));
    EXPECT_EQ(list.GetFilter(0)->GetItem(0)->StringValues, QStringList({u"Q"_qs}));

    TFilterList copy;
    copy.Assign(list);
    ASSERT_EQ(copy.Count(), 2);
    // Different addresses show that Assign makes filters of its own, so that editing one list
    // leaves the other alone.
    EXPECT_NE(copy.GetFilter(0), list.GetFilter(0));
    EXPECT_EQ(copy.GetFilter(0)->GetItem(0)->StringValues, QStringList({u"Q"_qs}));
}

TEST(FilterList, Files)
{
    QTemporaryDir dir;
    TFilterList list;
    list.Add(u"x"_qs)->AddFrame(fkxTitle, u"y"_qs, 0, 0, 0, 0, 2, false, false);
    const QString path = dir.filePath(u"set.kxf"_qs);
    EXPECT_TRUE(list.SaveToFile(path));
    TFilterList loaded;
    EXPECT_TRUE(loaded.LoadFromFile(path, KXCurrentStreamVersion));
    EXPECT_EQ(loaded.Count(), 1);
    int changes = 0;
    loaded.OnChange = [&](TFilterList*) { ++changes; };
    EXPECT_FALSE(loaded.LoadFromFile(dir.filePath(u"missing.kxf"_qs), KXCurrentStreamVersion));
    // A missing file still reports one change, unlike the wrong signature in DamagedStreams, which
    // reports none.
    EXPECT_EQ(changes, 1);
    EXPECT_THROW(list.SaveToFile(dir.filePath(u"no/such/folder/set.kxf"_qs)), EKXError);
}

TEST(FilterList, DefaultFilters)
{
    // For mode 1 the max column is a lower bound, and revers turns it round: "Низкий битрейт"
    // passes rates below 191. Sizes are in kb, so 102400 is 100 MB. The names are lookup keys: the
    // default tree pages refer to some of these filters by exact text, so a name has to change in
    // both places.
    struct Row { const char16_t* name; TFields field; uint8_t mode; const char16_t* lines; int32_t max; double days; bool revers, caseSens; };
    // Lines joined by "|"; "<empty>" is one empty line.
    const Row rows[] = {
        {u"Lossless форматы", fkxFileType, 5, u"FLAC|WV", 0, 0, false, false},
        {u"Виртуальные файлы из CUE", fkxFileType, 5, u"cuepart", 0, 0, false, false},
        {u"Добавлены не позднее чем неделю назад", fkxAddedTime, 10, u"", 0, 7, false, true},
        {u"Довлены не позднее чем месяц назад", fkxAddedTime, 10, u"", 0, 30, false, true},
        {u"Записи в БД отличаются от тега", fkxState, 2, u"Отличается от тега", 0, 0, false, false},
        {u"Композиции с текстом песни", fkxLirics, 5, u"<empty>", 0, 0, true, true},
        {u"Не mp3 файлы", fkxFileType, 5, u"mp3", 0, 0, true, false},
        {u"Недавно воспроизводимые файлы", fkxLastPlayedTime, 10, u"", 0, 30, false, true},
        {u"Недавно отредактированные файлы", fkxFileDate, 10, u"", 0, 1, false, true},
        {u"Низкий битрейт", fkxBitRate, 1, u"", 191, 0, true, true},
        {u"Оцененные не позднее недели назад файлы", fkxHotPoint, 10, u"", 0, 7, false, true},
        {u"Положительная оценка", fkxRate, 1, u"", 1, 0, false, true},
        {u"Положительное число воспроизведений", fkxPlayCount, 1, u"", 1, 0, false, true},
        {u"Положительное число обращений к файлу", fkxAccesCount, 1, u"", 1, 0, false, true},
        {u"Положительное число прерываний воспроизведения", fkxSkipCount, 1, u"", 1, 0, false, true},
        {u"Положительный рейтинг", fkxRate, 1, u"", 1, 0, false, true},
        {u"Файлы с большой продолжительностью", fkxTime, 1, u"", 900, 0, false, true},
        {u"Помеченные файлы", fkxUserFlag, 5, u"1", 0, 0, false, true},
        {u"Размер файла больше 100Мб", fkxFileSize, 1, u"", 102400, 0, false, true},
        {u"Размер файла меньше 1Мб", fkxFileSize, 1, u"", 1024, 0, true, true},
        {u"Ремиксы", fkxTitle, 2, u"remix|rmx|mix", 0, 0, false, false},
        {u"Совместное исполнение", fkxArtist, 2, u" feat | feat.| ft.| и ", 0, 0, false, false},
        {u"Файл недоступен", fkxBrokenLink, 5, u"1", 0, 0, false, true},
        {u"Файлы без тега", fkxState, 2, u"Без тега", 0, 0, false, false},
        {u"Файлы возможно повреждены", fkxState, 2, u"Возможно повреждён", 0, 0, false, false},
        {u"Файлы из сборников", fkxAlbumType, 5, u"Сборники", 0, 0, false, false},
        {u"Файлы с изображением альбома", fkxState, 2, u"с изображением", 0, 0, false, false},
        {u"Файлы с режимом каналов Mono", fkxFileChanelMode, 2, u"Mono", 0, 0, false, false},
        {u"Файлы с сетевых дисков", fkxDriveType, 5, u"Сетевые диски", 0, 0, false, true},
        {u"Файлы со встроенным CUE", fkxCUESheet, 5, u"<empty>", 0, 0, false, true},
        {u"Файлы со съёмных дисков", fkxDriveType, 5, u"Съёмные диски", 0, 0, false, true},
        {u"Флаги состояния записи не пустые", fkxState, 5, u"<empty>", 0, 0, true, true},
        {u"Черный список каталогов", fkxFilePath, 3, u"", 0, 0, false, false},
        {u"Не воспроизводились", fkxAccesCount, 1, u"", 1, 0, true, true},
        {u"Неизвестный язык исполнения", fkxLang, 5, u"<empty>", 0, 0, true, true},
    };
    TFilterList list;
    ASSERT_TRUE(LoadDefaultFilters(list));
    ASSERT_EQ(list.Count(), int(std::size(rows)));
    for (int i = 0; i < list.Count(); ++i) {
        const Row& r = rows[i];
        const TKXFilter& filter = *list.GetFilter(i);
        SCOPED_TRACE(QString::fromUtf16(r.name).toStdString());
        EXPECT_EQ(filter.FilterName(), QString::fromUtf16(r.name));
        ASSERT_EQ(filter.Count(), 1);
        const TFilterFrameRecS& f = *filter.GetItem(0);
        EXPECT_EQ(f.Field, r.field);
        EXPECT_EQ(f.Mode, r.mode);
        EXPECT_EQ(f.Revers, r.revers);
        EXPECT_EQ(f.CaseSens, r.caseSens);
        // MaxValue and StartDate are compared just for the modes that the table gives them for, 1
        // and 10.
        if (r.mode == 1) {
            EXPECT_EQ(f.MaxValue, r.max);
        }
        if (r.mode == 10) {
            EXPECT_EQ(f.StartDate, r.days);
        }
        // No lines and one empty line are different: in mode 5 an empty line matches blank text,
        // while no lines match everything. The empty case is handled apart because split would
        // turn it into one empty line. StringValue is used since StringValues loses its case when
        // CaseSens is off.
        const QString lines = QString::fromUtf16(r.lines);
        const QStringList expected = lines == u"<empty>" ? QStringList{QString()}
                                     : lines.isEmpty()   ? QStringList()
                                                         : lines.split(u'|');
        EXPECT_EQ(FilterValueLines(f.StringValue), expected);
    }
}

TEST(FilterList, DefaultFiltersOnItems)
{
    TKXDataBase db;
    TFilterList list;
    ASSERT_TRUE(LoadDefaultFilters(list));
    TKXMultiQueryParam query;
    const TDBFieldID flac = db.AddFile(u"C:\\a\\song.FLAC"_qs, query), mp3 = db.AddFile(u"C:\\a\\b.mp3"_qs, query);
    db.SetArtist(mp3, u"Иван и Мария"_qs);
    db.SetState(mp3, KXStateDiffersFromTag);
    db.SetBitRate(flac, 900);
    db.SetBitRate(mp3, 128);
    // The filters are used straight after LoadDefaultFilters, with no Refresh in between.
    const auto passes = [&](const char16_t* name, TDBFieldID id) {
        return list.Filter(QString::fromUtf16(name))->Calculate(db, id);
    };
    EXPECT_TRUE(passes(u"Lossless форматы", flac));
    EXPECT_FALSE(passes(u"Lossless форматы", mp3));
    EXPECT_TRUE(passes(u"Не mp3 файлы", flac));
    EXPECT_TRUE(passes(u"Совместное исполнение", mp3));
    EXPECT_TRUE(passes(u"Записи в БД отличаются от тега", mp3));
    EXPECT_TRUE(passes(u"Низкий битрейт", mp3));
    EXPECT_FALSE(passes(u"Низкий битрейт", flac));
    EXPECT_TRUE(passes(u"Черный список каталогов", flac)); // no lines: everything
}

TEST(Finder, ExecFindEqAndFindSame)
{
    TKXDataBase db;
    TKXMultiQueryParam query;
    const auto add = [&](const QString& path, const QString& artist, const QString& title) {
        const TDBFieldID id = db.AddFile(path, query);
        db.SetArtist(id, artist);
        db.SetTitle(id, title);
        return id;
    };
    // "Beatles" is placed as a word in an artist, as a word in a title and inside the longer word
    // Beatlesque, so that the searches below can tell these apart.
    const TDBFieldID a = add(u"C:\\1.mp3"_qs, u"The Beatles"_qs, u"Help"_qs);
    const TDBFieldID b = add(u"C:\\2.mp3"_qs, u"Beatles Tribute"_qs, u"Yesterday"_qs);
    const TDBFieldID c = add(u"C:\\3.mp3"_qs, u"Queen"_qs, u"Songs of the Beatles"_qs);
    const TDBFieldID d = add(u"C:\\4.mp3"_qs, u"Beatlesque"_qs, u"Help me"_qs);
    const TDBFieldID e = add(u"C:\\5.mp3"_qs, u"Theatre"_qs, u"Act"_qs);

    TKXFinder finder(db);
    EXPECT_EQ(finder.FindMode(), fmInclude);
    EXPECT_TRUE(finder.Exec(u"help"_qs, nullptr).empty()); // no fields: nothing
    finder.SetFieldSet({fkxTitle, fkxArtist});
    EXPECT_EQ(finder.Exec(u"help"_qs, nullptr), TDBFieldIDList({a, d}));
    finder.SetFindMode(fmWholeWord);
    EXPECT_EQ(finder.Exec(u"help"_qs, nullptr), TDBFieldIDList({a, d}));
    finder.SetFindMode(fmEq);
    EXPECT_EQ(finder.Exec(u"help"_qs, nullptr), TDBFieldIDList({a}));
    finder.SetCaseSens(true);
    EXPECT_TRUE(finder.Exec(u"help"_qs, nullptr).empty());
    // The list is given in reverse order of creation, so a result sorted by id would fail.
    const TDBFieldIDList some{d, a};
    finder.SetCaseSens(false);
    finder.SetFindMode(fmBeginer);
    EXPECT_EQ(finder.Exec(u"HE"_qs, &some), TDBFieldIDList({d, a})); // the order of the list searched
    finder.SetFindMode(fmRegExp);
    EXPECT_THROW(finder.Exec(u"(("_qs, nullptr), EKXError);
    EXPECT_THROW(finder.SetFindMode(6), EKXError);

    // "The" is cut, leaving Beatles. Item c is found through its title although its artist is
    // Queen; d is not, as Beatlesque is another word.
    EXPECT_EQ(finder.FindSame(a, fkxArtist, nullptr), TDBFieldIDList({a, b, c}));
    // A prefix is cut only as a word of its own: Theatre stays whole and finds itself.
    EXPECT_EQ(finder.FindSame(e, fkxArtist, nullptr), TDBFieldIDList({e}));
    EXPECT_EQ(finder.FindSame(d, fkxTitle, nullptr), TDBFieldIDList({d}));
    db.SetArtist(e, u"queen"_qs);
    // The artists of c and e now differ only in case. FindEq keeps them apart even with CaseSens
    // off, while FindSame joins them.
    EXPECT_EQ(finder.FindEq(c, fkxArtist, nullptr), TDBFieldIDList({c}));
    EXPECT_EQ(finder.FindSame(c, fkxArtist, nullptr), TDBFieldIDList({c, e}));
}

TEST(Finder, Settings)
{
    TKXDataBase db;
    TKXFinder finder(db);
    finder.SetFieldSet({fkxArtist, fkxTitle});
    finder.SetFindMode(fmNear);
    finder.SetCaseSens(true);
    // Each value differs from the default or is set explicitly, and the key is written before it
    // is read, so values from an earlier run are replaced.
    ASSERT_TRUE(finder.WriteToReg(u"Software\\BROX\\Korvex\\FinderTest"_qs));
    TKXFinder read(db);
    ASSERT_TRUE(read.ReadFromReg(u"Software\\BROX\\Korvex\\FinderTest"_qs));
    EXPECT_EQ(read.FieldSet(), TFieldSet({fkxArtist, fkxTitle}));
    EXPECT_EQ(read.FindMode(), fmNear);
    EXPECT_TRUE(read.CaseSens());
    TKXFinder fresh(db);
    // Nothing here writes this key: reading it still succeeds and leaves the defaults.
    ASSERT_TRUE(fresh.ReadFromReg(u"Software\\BROX\\Korvex\\FinderEmpty"_qs));
    EXPECT_EQ(fresh.FindMode(), fmInclude);
    EXPECT_FALSE(fresh.CaseSens());
}
