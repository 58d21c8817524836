/*
 * Checks what a catalogue item's fields read as in text, number and date form, and what storing a
 * value does to the item, to the dictionaries it shares with other items and to the record of
 * changes. A typical test adds an item to a fresh TKXDataBase, stores values through the setters
 * and reads them back through FieldAsString, IntValue or a named getter. Where the change record
 * matters, a TFieldChangeRecorder is created after the preparing calls, so that it sees the tested
 * calls alone. Some case tables run against one item in turn, so an earlier row can leave the
 * value a later row relies on. The last tests hold TakeTexts against the sequence of getter,
 * compare and setter that it stands in for.
 */
#include "catalogue/KXDataBase.h"
#include "FieldChangeRecorder.h"
#include "util/BroxTextUtils.h"
#include "util/KXError.h"
#include "util/KXFormatUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Midnight leaves no time of day in the value, so a test can add a fraction, such as 0.5 for noon,
// and know exactly which moment it gets.
double March1st2010()
{
    return DateTimeFromQt(QDateTime(QDate(2010, 3, 1), QTime(0, 0)));
}

} // namespace

TEST(FieldValues, TextsOfTheFields)
{
    TKXDataBase db;
    const TDBFieldID id = Add(db, QStringLiteral("C:\\Music\\a.mp3"));
    db.BeginUpdate();
    // 0x03 sets the two bits behind fkxUserFlag and fkxHiden, which is why both read 1 below while
    // fkxFlag4 reads 0.
    db.SetMark(id, 0x03);
    db.SetState(id, KXStateNoTag | KXStateDiffersFromTag);
    db.SetRate(id, 128);
    // The top bit tells signed from unsigned reading: the text has to be 2147483648, while
    // IntValue returns the same bits as int32_t, which is -2147483648.
    db.SetDiscSN(id, 0x80000000u);
    db.SetFileSize(id, 1536);
    db.SetBitRate(id, -5);
    db.SetSampleRate(id, 44100);
    db.SetBPM(id, QStringLiteral("120"));
    db.SetCUEShift(id, 1.5);
    // Comment and title both carry a line break because the single-line form treats them
    // differently: the comment is cut to "first" at its break, the title keeps both parts and its
    // bare carriage return.
    db.SetComment(id, QStringLiteral("first\r\nsecond"));
    db.SetTitle(id, QStringLiteral("one\rtwo"));
    db.SetArtist(id, QStringLiteral("Кино"));
    db.SetAddedTime(id, March1st2010());
    db.SetFileDate(id, March1st2010());
    db.EndUpdate();
    // The month name is taken from the default locale at run time, so the expected date holds
    // whatever language the tests run under.
    const QString march = QStringLiteral("01 ") + QLocale().monthName(3) + QStringLiteral(" 2010");
    // Fractions are due with a decimal comma, as in 2,5 for the rate 128 and 1,5 for the shift
    // 1.5, and a negative bit rate is shown as it stands.
    const struct {
        TFields Field;
        bool SingleLine;
        QString Text;
    } cases[] = {
        {fkxExist, false, QStringLiteral("1")},
        {fkxMark, false, QStringLiteral("3")},
        {fkxUserFlag, false, QStringLiteral("1")},
        {fkxHiden, false, QStringLiteral("1")},
        {fkxFlag4, false, QStringLiteral("0")},
        {fkxBrokenLink, false, QStringLiteral("0")},
        {fkxState, false, QStringLiteral("Без тега, отличается от тега")},
        {fkxRate, false, QStringLiteral("2,5")},
        {fkxDiscSN, false, QStringLiteral("2147483648")},
        {fkxFileSize, false, SizeToStr(1536)},
        {fkxTime, false, QStringLiteral("0:00")}, // no duration yet
        {fkxBitRate, false, QStringLiteral("-5")},
        {fkxSampleRate, false, QStringLiteral("44100")},
        {fkxBPM, false, QStringLiteral("120")},
        {fkxGain, false, QStringLiteral("0")},
        {fkxCUEShift, false, QStringLiteral("1,5")},
        {fkxKarma, false, QStringLiteral("0")},
        {fkxAbsIndex, false, QStringLiteral("0")},
        {fkxComment, true, QStringLiteral("first")},
        {fkxComment, false, QStringLiteral("first\r\nsecond")},
        {fkxTitle, true, QStringLiteral("one\rtwo")}, // never cut
        {fkxArtist, false, QStringLiteral("Кино")},
        {fkxAlbum, false, QString()},
        {fkxArtistComment, false, QString()},
        {fkxAddedTime, false, march},
        {fkxFileDate, false, march},
        {fkxHotPoint, false, FormatDateTime(db.FFormatHotPoint, db.HotPoint(id))}, // SetRate moved it
        {fkxLastPlayedTime, false, QString()},                                     // 0 shows nothing
        {fkxDriveType, false, QStringLiteral("Локальные диски")},
    };
    // The field's name goes into the message, since a failing row would otherwise show two texts
    // but not which field gave them.
    for (const auto& c : cases)
        EXPECT_EQ(db.FieldAsString(c.Field, id, c.SingleLine), c.Text) << db.FieldName(c.Field).toStdString();

    // The file date follows the added-time format alone.
    db.FFormatHotPoint = db.FFormatLastPlayedTimeStr = QStringLiteral("yyyy");
    // Both other formats are now a bare year, so a file date that took either of them would read
    // 2010 instead of the full day.
    EXPECT_EQ(db.FieldAsString(fkxFileDate, id, false), march);
    db.FFormatAddedTimeStr = QStringLiteral("yyyy");
    EXPECT_EQ(db.FieldAsString(fkxFileDate, id, false), QStringLiteral("2010"));

    EXPECT_EQ(db.IntValue(fkxDiscSN, id), int32_t(0x80000000u));
    EXPECT_LT(db.IntValue(fkxDiscSN, id), 0);
    // RatedIntValue counts the file size in units of 1024 bytes and drops the rest: 1536 / 1024 is
    // 1.5, which gives 1, whereas IntValue returns the bytes.
    EXPECT_EQ(db.RatedIntValue(fkxFileSize, id), 1);
    EXPECT_EQ(db.IntValue(fkxFileSize, id), 1536);
    // The QChar overload picks the field by its template character, and '1' selects the title.
    EXPECT_EQ(db.FieldAsString(QChar(u'1'), id, true), db.Title(id));
}

// Passes over many items read texts as views where the item or a dictionary holds them: a view
// must say what the whole text says, for every field, and raise where it raises.
TEST(FieldValues, ViewsOfTheFieldsSayWhatTheirTextsSay)
{
    TKXDataBase db;
    const TDBFieldID id = Add(db, QStringLiteral("C:\\Music\\Кино\\01 - Группа крови.mp3"));
    db.BeginUpdate();
    db.SetTitle(id, QStringLiteral("Группа крови"));
    db.SetComment(id, QStringLiteral("first\r\nsecond"));
    db.SetTrack(id, QStringLiteral("01"));
    db.SetArtist(id, QStringLiteral("Кино"));
    db.SetAlbumArtist(id, QStringLiteral("Виктор Цой"));
    db.SetAlbum(id, QStringLiteral("Группа крови"));
    db.SetGenre(id, QStringLiteral("Рок"));
    db.SetComposer(id, QStringLiteral("Цой"));
    db.SetCopyright(id, QStringLiteral("(c) 1988"));
    db.SetFileSize(id, 4 << 20);
    db.EndUpdate();
    // One buffer serves the whole loop. A view may point into it, so each view has to be compared
    // before the next call can overwrite the text.
    QString scratch;
    // The loop takes in every code below fkxNull, including those that raise, so a field added to
    // the enumeration before fkxNull is checked without a new row here.
    for (int f = 0; f < fkxNull; ++f) {
        const TFields field = TFields(f);
        // Still empty after the try means that FieldAsString raised, which keeps that outcome
        // apart from a field whose text is an empty string.
        std::optional<QString> text;
        try {
            text = db.FieldAsString(field, id, false);
        } catch (const EKXError&) {
        }
        if (text)
            EXPECT_EQ(db.FieldAsView(field, id, scratch), *text) << db.FieldName(field).toStdString();
        else
            EXPECT_THROW(db.FieldAsView(field, id, scratch), EKXError) << f;
    }
}

// Date texts of neighbouring items are shared, but never across a change of the language.
TEST(FieldValues, DateTextsFollowTheLanguage)
{
    // A default-constructed QLocale copies the current default. It is put back before the
    // expectations, so that later tests format dates in the language they started with.
    const QLocale before;
    TKXDataBase db;
    const TDBFieldID id = db.NewItem();
    db.SetAddedTime(id, March1st2010());
    db.FFormatAddedTimeStr = QStringLiteral("mmmm");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Item, value and format are the same for both reads, so the language is the one thing that
    // can change the text. A text kept from this read and handed out again would still be Russian.
    const QString russian = db.FieldAsString(fkxAddedTime, id, false);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString english = db.FieldAsString(fkxAddedTime, id, false);
    QLocale::setDefault(before);
    EXPECT_EQ(english, QStringLiteral("March"));
    EXPECT_NE(russian, english);
}

// Kept texts are shared by the values that show alike only: a text asked again, for a
// neighbouring value or in another format, is always the one the format gives.
TEST(FieldValues, KeptDateTextsMatchTheFormattedOnes)
{
    const double day = March1st2010();
    // A date counts days, so a millisecond is 1 / 86400000 of one (24 * 60 * 60 * 1000).
    const double msec = 1.0 / 86400000;
    // Neighbours differ by amounts that some formats show and others hide: noon and noon plus 29
    // ms read alike in hh:nn:ss but not in hh:nn:ss.zzz. Other values sit at the edges of rounding
    // to milliseconds: midnight less 0.6 ms stays on the old day as 23:59:59.999, and 59.9996 s is
    // 59999.6 ms, nearer to the full minute than to 59.999 s.
    const double values[] = {
        day, day + msec, day + 0.5, day + 0.5 + 29 * msec, day + 0.5 + 1000 * msec, day + 0.5 + 60000 * msec,
        day + 1 - 0.4 * msec, // rounds to the next midnight
        day + 1 - 0.6 * msec, day + 1, -1.25, -1.25 - msec, -1.75, 1e9, day + 59.9996 / 86400,
    };
    // The formats reach from the year down to milliseconds. The h in "h"dd and the z in 'z'yyyy
    // are quoted, so they are literal letters and not hours or milliseconds.
    const QString formats[] = {QStringLiteral("dd mmmm yyyy"), QStringLiteral("dd mmmm yyyy - hh:mm"),
                               QStringLiteral("hh:nn:ss"), QStringLiteral("hh:nn:ss.zzz"), QString(),
                               QStringLiteral("c"), QStringLiteral("t"), QStringLiteral("\"h\"dd"),
                               QStringLiteral("h am/pm"), QStringLiteral("'z'yyyy")};
    TKXDataBase db;
    const TDBFieldID id = db.NewItem();
    // The second pass runs backwards, from values[13] to values[0], so a value is asked for after
    // its right-hand neighbour as well as after its left-hand one. A kept text that is reused
    // wrongly in one direction alone shows up here.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& format : formats) {
            // The format changes on the same database and item, so a text kept under the previous
            // format must not answer for the next one.
            db.FFormatAddedTimeStr = format;
            for (size_t i = 0; i < std::size(values); ++i) {
                const double value = values[pass == 0 ? i : std::size(values) - 1 - i];
                db.SetAddedTime(id, value);
                EXPECT_EQ(db.FieldAsString(fkxAddedTime, id, false), FormatDateTime(format, value))
                    << format.toStdString() << " " << value;
            }
        }
    }
}

TEST(FieldValues, StateAndDriveTypeWords)
{
    EXPECT_EQ(StateToStr(0), QString());
    // The broken-link bit has no word of its own, so alone it gives the same empty text as no
    // state at all.
    EXPECT_EQ(StateToStr(KXStateBrokenLink), QString());
    // Five bits give five parts joined by commas, and just the first takes a capital: "без тега"
    // is lower-case here but has a capital in TextsOfTheFields, where it comes first.
    EXPECT_EQ(StateToStr(0x1F), QStringLiteral("Виртуальная запись, без тега, отличается от тега, возможно повреждён, с изображением"));
    // Type 1 has an empty text while 7 gets the error text, so the two must not be handled alike.
    const struct {
        uint8_t Type;
        const char* Text;
    } types[] = {{0, "Неизвестный тип носителя"}, {1, ""}, {2, "Съёмные диски"}, {4, "Сетевые диски"},
                 {5, "CD-ROM диски"}, {6, "RAM диски"}, {10, "Сетевое окружение"}, {7, "Error field value"}};
    for (const auto& t : types)
        EXPECT_EQ(DriveTypeToStr(t.Type), QString::fromUtf8(t.Text)) << int(t.Type);
}

TEST(FieldValues, NumbersOfTheFields)
{
    TKXDataBase db;
    const TDBFieldID id = Add(db, QStringLiteral("C:\\a.mp3"));
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Cutting off the fraction would
    // fail on 3.5, and rounding halves up would fail on 2.5.
    const struct {
        double Seconds;
        int32_t Whole;
    } times[] = {{2.5, 2}, {3.5, 4}, {2.4, 2}, {59.6, 60}};
    for (const auto& t : times) {
        db.SetTime(id, t.Seconds);
        EXPECT_EQ(db.IntValue(fkxTime, id), t.Whole) << t.Seconds;
    }
    // The largest 32-bit size, 4294967295, gives 4194303 when divided by 1024, which is 0x3FFFFF.
    // Read as a signed number the size would be -1, and the division would give nothing like it.
    db.SetFileSize(id, 0xFFFFFFFFu);
    EXPECT_EQ(db.RatedIntValue(fkxFileSize, id), 0x3FFFFF);
    db.SetAddedTime(id, 123.5);
    // DadaTimeValue accepts the field code with bit 0x80 added, whereas IntValue raises for such a
    // code, as the next test shows.
    EXPECT_EQ(db.DadaTimeValue(TFields(fkxAddedTime | 0x80), id), 123.5);
}

TEST(FieldValues, FieldsThatAreNotServedRaise)
{
    TKXDataBase db;
    const TDBFieldID id = Add(db, QStringLiteral("C:\\a.mp3"));
    // A try block instead of EXPECT_THROW gives access to the exception's message, whose final
    // space belongs to the expected text. FAIL leaves the test at once if nothing is raised.
    try {
        db.FieldAsString(fkxNull, id, false);
        FAIL() << "no exception";
    } catch (const EKXError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Недопустимый идентификатор поля базы данных "));
    }
    // The calls are kept as closures so that none runs before EXPECT_THROW wraps it. They hold db
    // and id by reference.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"IntValue of a text", [&] { db.IntValue(fkxTitle, id); }},
        {"IntValue with the flag bit", [&] { db.IntValue(TFields(fkxRate | 0x80), id); }},
        {"DadaTimeValue of a number", [&] { db.DadaTimeValue(fkxTime, id); }},
        {"unknown template character", [&] { db.FieldAsString(QChar(u'\u2603'), id, false); }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_THROW(call(), EKXError) << name;
}

TEST(FieldValues, PathsGiveTheDerivedFields)
{
    TKXDataBase db;
    // A path is split into drive, folder, name and type, and fkxAbsPath has to give the very same
    // path back. A trailing dot therefore counts as the type ".": with an empty type, C:\a\song.
    // and C:\a\song would no longer differ. A network share takes the place of the drive and keeps
    // its backslashes, whereas a drive letter comes without colon or backslash.
    const struct {
        const char* Path;
        const char* FileType;
        const char* Folder;
        const char* FileName;
        const char* DriveName;
    } cases[] = {
        {"C:\\a\\song.mp3", "mp3", "a", "song", "C"},
        {"C:\\a\\song.", ".", "a", "song", "C"},
        {"C:\\a\\song", "", "a", "song", "C"},
        {"C:\\a.b\\song", "", "a.b", "song", "C"}, // a dot of the folder is no extension
        {"C:\\song.mp3", "mp3", "", "song", "C"},
        {"z:\\song.mp3", "mp3", "", "song", "z"},
        {"[Disc]:\\song.mp3", "mp3", "", "song", "[Disc]"},
        {"\\\\srv\\share\\x.y\\b.flac", "flac", "x.y", "b", "\\\\srv\\share\\"},
    };
    for (const auto& c : cases) {
        const TDBFieldID id = Add(db, QString::fromUtf8(c.Path));
        // The test stops here when Add gives no item, before the reads below use the id.
        ASSERT_TRUE(id) << c.Path;
        EXPECT_EQ(db.FieldAsString(fkxFileType, id, true), QString::fromUtf8(c.FileType)) << c.Path;
        EXPECT_EQ(db.FieldAsString(fkxFolder, id, true), QString::fromUtf8(c.Folder)) << c.Path;
        EXPECT_EQ(db.FieldAsString(fkxFileName, id, true), QString::fromUtf8(c.FileName)) << c.Path;
        EXPECT_EQ(db.FieldAsString(fkxDriveName, id, true), QString::fromUtf8(c.DriveName)) << c.Path;
        EXPECT_EQ(db.FieldAsString(fkxAbsPath, id, true), QString::fromUtf8(c.Path)) << c.Path;
    }
    const TDBFieldID renamed = Add(db, QStringLiteral("C:\\b\\old.mp3"));
    // The name is written on the record itself, past the database's setters, and FileName must
    // still return the new one.
    renamed->SetStr(dsFileNameBuf, u"new");
    EXPECT_EQ(db.FileName(renamed), QStringLiteral("new"));
}

TEST(FieldValues, SettersRecordWhatTheyChange)
{
    TKXDataBase db;
    const TDBFieldID id = Add(db, QStringLiteral("C:\\a.mp3"));
    // These values are what the rows below store again or change. No recorder exists yet, so
    // storing them does not show up in a row's result.
    db.SetArtist(id, QStringLiteral("Кино"));
    db.SetTitle(id, QStringLiteral("Звезда"));
    db.SetPlayCount(id, 3);
    db.SetAccesCount(id, 3);
    db.SetAdditional1(id, QStringLiteral("x"));
    db.SetUserFlag(id, true);
    db.SetBPM(id, QStringLiteral("120"));

    // The rows run in order on one item. Storing an equal value is silent for the artist, the
    // access count and the BPM text, but recorded for the title and the play count. Additional1 is
    // stored as "x" again and then as "X", which shows that its comparison minds letter case.
    const struct {
        const char* What;
        std::function<void()> Change;
        std::optional<TFields> Recorded; // nothing at all when empty
    } cases[] = {
        {"the same artist", [&] { db.SetArtist(id, QStringLiteral("Кино")); }, std::nullopt},
        {"the same title", [&] { db.SetTitle(id, QStringLiteral("Звезда")); }, fkxTitle},
        {"the same play count", [&] { db.SetPlayCount(id, 3); }, fkxPlayCount},
        {"the same access count", [&] { db.SetAccesCount(id, 3); }, std::nullopt},
        {"the same Additional1", [&] { db.SetAdditional1(id, QStringLiteral("x")); }, std::nullopt},
        {"Additional1 in other case", [&] { db.SetAdditional1(id, QStringLiteral("X")); }, fkxAdditional1},
        {"a flag already set", [&] { db.SetUserFlag(id, true); }, std::nullopt},
        {"a flag", [&] { db.SetFlag8(id, true); }, fkxFlag8},
        {"broken link", [&] { db.SetBrokenLink(id, true); }, fkxBrokenLink},
        {"duration", [&] { db.SetDuration(id, 61); }, std::nullopt},
        {"custom mark", [&] { db.SetCustMark(id, 0x20); }, std::nullopt},
        {"changed mark", [&] { db.SetIsChanged(id, true); }, std::nullopt},
        {"the same BPM text", [&] { db.SetBPM(id, QStringLiteral("120")); }, std::nullopt},
        {"a BPM that is no number", [&] { db.SetBPM(id, QStringLiteral("fast")); }, fkxBPM},
        {"an album comment without an album", [&] { db.SetAlbumComment(id, QStringLiteral("c")); }, fkxAlbumComment},
    };
    for (const auto& c : cases) {
        // A recorder of its own for each row keeps the changes of earlier rows out, and it has to
        // exist before Change runs.
        TFieldChangeRecorder recorder;
        c.Change();
        // Without an expected code nothing at all may be recorded. With one, the check asks for
        // that code and does not rule out others beside it.
        if (!c.Recorded) {
            EXPECT_TRUE(recorder.Sets.empty()) << c.What;
            continue;
        }
        EXPECT_TRUE(recorder.Recorded(*c.Recorded)) << c.What;
    }
    // The custom mark is cleared so that it plays no part in the comparison with 0x81. The reads
    // that follow show that a setter which recorded nothing, such as SetDuration with 61, still
    // stored its value.
    id->SetCustMark(0);
    EXPECT_EQ(db.Mark(id), 0x81);
    EXPECT_TRUE(db.BrokenLink(id));
    EXPECT_EQ(db.Time(id), 61.0);
    EXPECT_EQ(db.BPM(id), QStringLiteral("120")); // the old number stays
    EXPECT_EQ(db.AlbumComment(id), QString());   // nowhere to keep it

    TFieldChangeRecorder recorder;
    db.SetFlag4(id, true);
    EXPECT_FALSE(recorder.Recorded(fkxMark)); // a flag records its own code only
}

TEST(FieldValues, RatingAlwaysRecordsAndMovesTheHotPoint)
{
    TKXDataBase db;
    const TDBFieldID id = Add(db, QStringLiteral("C:\\a.mp3"));
    db.SetRate(id, 51);
    // An old hot point makes the move visible: without it, the time left by the first SetRate
    // could pass for a fresh one.
    db.SetHotPoint(id, 1.0);
    TFieldChangeRecorder recorder;
    const double before = NowDateTime();
    db.SetRate(id, 51);
    // Storing 51 over 51 leaves the rating as it was, yet it must be recorded, and rating and hot
    // point have to arrive together in one set.
    ASSERT_EQ(recorder.Sets.size(), 1u); // one batch
    EXPECT_TRUE(recorder.Recorded(fkxRate));
    EXPECT_TRUE(recorder.Recorded(fkxHotPoint));
    // The tolerance is in days: 1e-6 of a day is about 86 ms, which allows for small differences
    // between the two clock readings.
    EXPECT_GE(db.HotPoint(id), before - 1e-6);
}

TEST(FieldValues, RenamedArtistKeepsItsData)
{
    TKXDataBase db;
    const TDBFieldID first = Add(db, QStringLiteral("C:\\a.mp3"));
    const TDBFieldID second = Add(db, QStringLiteral("C:\\b.mp3"));
    db.SetArtist(first, QStringLiteral("X"));
    db.SetArtistComment(first, QStringLiteral("основан в 1981"));
    db.SetArtistLang(first, QStringLiteral("СССР"));

    // No other item has the artist X, so the rename drops it from the dictionary, and its comment
    // and language have to survive under Y.
    db.SetArtist(first, QStringLiteral("Y"));
    EXPECT_EQ(db.ArtistComment(first), QStringLiteral("основан в 1981"));
    EXPECT_EQ(db.ArtistLang(first), QStringLiteral("СССР"));
    EXPECT_LT(db.Artists().IndexOf(u"X"), 0); // its last reference went

    // Extra data belongs to the value: every item with it sees a change.
    db.SetArtist(second, QStringLiteral("Y"));
    db.SetArtistComment(second, QStringLiteral("группа"));
    EXPECT_EQ(db.ArtistComment(first), QStringLiteral("группа"));

    // Fields of the other kind start a new value empty.
    db.SetAlbum(first, QStringLiteral("Группа крови"));
    // The first album loses its only item here, so its entry goes. Clearing the album then removes
    // the last entry, and an AlbumID of -1 marks an item without an album.
    db.SetAlbum(first, QStringLiteral("Звезда"));
    EXPECT_LT(db.Dictionary(dkAlbums).IndexOf(u"Группа крови"), 0);
    db.SetAlbum(first, QString());
    EXPECT_EQ(db.Album(first), QString());
    EXPECT_EQ(first->BinData.AlbumID, -1);
    EXPECT_EQ(db.Dictionary(dkAlbums).Count(), 0);
}

TEST(FieldValues, HiddenAndCensuredItemsFollowTheShowFlags)
{
    TKXDataBase db;
    const TDBFieldID id = Add(db, QStringLiteral("C:\\a.mp3"));
    // Both show flags start switched on, so hiding an item has no effect until
    // SetShowHiden(false).
    EXPECT_TRUE(db.ItemVisible(id));
    db.SetHiden(id, true);
    EXPECT_TRUE(db.ItemVisible(id));
    db.SetShowHiden(false);
    EXPECT_FALSE(db.ItemVisible(id));
    // ShowHiden stays off from here on, so the hidden flag is taken back first. Otherwise the item
    // would stay invisible whatever SetNL and SetShowCensured do.
    db.SetHiden(id, false);
    db.SetNL(id, true);
    EXPECT_TRUE(db.ItemVisible(id));
    db.SetShowCensured(false);
    EXPECT_FALSE(db.ItemVisible(id));
}

namespace {

using TGetText = QString (TKXFieldValues::*)(TDBFieldID) const;
using TSetText = void (TKXFieldValues::*)(TDBFieldID, const QString&);

// Ties a field code to its getter and setter as member pointers, so that Snapshot and the
// one-by-one side of the comparison can walk the fields as data and call them on whichever
// database is at hand.
struct TTextField
{
    TFields Field;
    TGetText Get;
    TSetText Set;
};

// The texts of a tag in the order a take-back stores them: dictionary values, item strings
// and the extra texts of the entries after their owners.
const TTextField TakenFields[] = {
    {fkxArtist, &TKXFieldValues::Artist, &TKXFieldValues::SetArtist},
    {fkxAlbum, &TKXFieldValues::Album, &TKXFieldValues::SetAlbum},
    {fkxCopyright, &TKXFieldValues::Copyright, &TKXFieldValues::SetCopyright},
    {fkxGenre, &TKXFieldValues::Genre, &TKXFieldValues::SetGenre},
    {fkxDate, &TKXFieldValues::Date, &TKXFieldValues::SetDate},
    {fkxAdditional1, &TKXFieldValues::Additional1, &TKXFieldValues::SetAdditional1},
    {fkxTrack, &TKXFieldValues::Track, &TKXFieldValues::SetTrack},
    {fkxTitle, &TKXFieldValues::Title, &TKXFieldValues::SetTitle},
    {fkxComment, &TKXFieldValues::Comment, &TKXFieldValues::SetComment},
    {fkxGenreComment, &TKXFieldValues::GenreComment, &TKXFieldValues::SetGenreComment},
    {fkxFullAlbumName, &TKXFieldValues::FullAlbumName, &TKXFieldValues::SetFullAlbumName},
    {fkxAlbumComment, &TKXFieldValues::AlbumComment, &TKXFieldValues::SetAlbumComment},
    {fkxArtistComment, &TKXFieldValues::ArtistComment, &TKXFieldValues::SetArtistComment},
    {fkxEncoder, &TKXFieldValues::Encoder, &TKXFieldValues::SetEncoder},
    {fkxAlbumArtist, &TKXFieldValues::AlbumArtist, &TKXFieldValues::SetAlbumArtist},
    {fkxCUESheet, &TKXFieldValues::CUESheet, &TKXFieldValues::SetCUESheet},
    {fkxLang, &TKXFieldValues::Lang, &TKXFieldValues::SetLang},
    {fkxTempo, &TKXFieldValues::Tempo, &TKXFieldValues::SetTempo},
    {fkxMod, &TKXFieldValues::TrackMod, &TKXFieldValues::SetTrackMod},
    {fkxAdditional2, &TKXFieldValues::Additional2, &TKXFieldValues::SetAdditional2},
    {fkxURL, &TKXFieldValues::Url, &TKXFieldValues::SetUrl},
    {fkxLirics, &TKXFieldValues::Lirics, &TKXFieldValues::SetLirics},
    {fkxTrackList, &TKXFieldValues::TrackList, &TKXFieldValues::SetTrackList},
    {fkxGenreTree, &TKXFieldValues::GenreTree, &TKXFieldValues::SetGenreTree},
    {fkxAlbumLabel, &TKXFieldValues::AlbumLabel, &TKXFieldValues::SetAlbumLabel},
    {fkxAlbumType, &TKXFieldValues::AlbumType, &TKXFieldValues::SetAlbumType},
    {fkxArtistLang, &TKXFieldValues::ArtistLang, &TKXFieldValues::SetArtistLang},
    {fkxArtistImgFolder, &TKXFieldValues::ArtistImgFolder, &TKXFieldValues::SetArtistImgFolder},
    {fkxArtistSub, &TKXFieldValues::ArtistSub, &TKXFieldValues::SetArtistSub},
    {fkxArtistSubOld, &TKXFieldValues::ArtistSubOld, &TKXFieldValues::SetArtistSubOld},
    {fkxArtistStartDate, &TKXFieldValues::ArtistStartDate, &TKXFieldValues::SetArtistStartDate},
    {fkxArtistSame, &TKXFieldValues::ArtistSame, &TKXFieldValues::SetArtistSame},
    {fkxArtistAlbums, &TKXFieldValues::ArtistAlbums, &TKXFieldValues::SetArtistAlbums},
    {fkxFileChanelMode, &TKXFieldValues::ChanelMode, &TKXFieldValues::SetChanelMode},
    {fkxPublisher, &TKXFieldValues::Publisher, &TKXFieldValues::SetPublisher},
    {fkxComposer, &TKXFieldValues::Composer, &TKXFieldValues::SetComposer},
};

// Everything a take-back can change, as text: the items' fields, marks and state, and every
// dictionary entry with its ID, count and extra texts.
QString Snapshot(TKXDataBase& db)
{
    // Dictionary entries are written by position and with their IDs, so two snapshots agree only
    // if the same entries stand in the same order under the same IDs.
    QString text;
    for (int i = 0; i < db.Count(); ++i) {
        const TDBFieldID id = db.Items(i);
        for (const TTextField& field : TakenFields)
            text += (db.*field.Get)(id) + u'|';
        // The edit time is reduced to set or not set, because two databases filled one after the
        // other can hold different times.
        text += QStringLiteral("state %1 changed %2 edited %3\n")
                    .arg(db.State(id))
                    .arg(db.IsChanged(id))
                    .arg(db.LastChangeListTime(id) != 0);
    }
    for (int kind = 0; kind < dkCount; ++kind) {
        const TDBListedFieldStringList& dictionary = db.Dictionary(TKXDictionaryKind(kind));
        for (int i = 0; i < dictionary.Count(); ++i) {
            const PFastStringListItem entry = dictionary.Item(i);
            text += QStringLiteral("%1 %2 %3 %4").arg(kind).arg(entry->Value).arg(entry->ItemID).arg(entry->ItemCnt);
            // Extra texts are looked up by the entry's ItemID, not by its position i in the
            // dictionary.
            for (int slot = 0; slot < dictionary.ExtraCount(); ++slot)
                text += u' ' + dictionary.ExtraString(entry->ItemID, slot);
            text += u'\n';
        }
    }
    return text;
}

// One way of making the calls: InBatch puts BeginUpdate and EndUpdate around those for an item,
// and Unrecorded switches NullDataChangeFlag on while they run.
struct TTakeCase
{
    const char* What;
    bool InBatch;
    bool Unrecorded; // as a new item's own tag is taken
};

// Two items, one with values the texts keep, change and clear, the other empty.
void Prepare(TKXDataBase& db, TDBFieldID& filled, TDBFieldID& empty)
{
    // The values are chosen against the texts of the test below: artist, track and Additional1 are
    // equal there, genre, album and title differ, and the comment is emptied.
    filled = Add(db, QStringLiteral("C:\\Музыка\\01.mp3"));
    empty = Add(db, QStringLiteral("C:\\Музыка\\02.mp3"));
    db.SetArtist(filled, QStringLiteral("Кино"));
    db.SetArtistComment(filled, QStringLiteral("группа"));
    db.SetGenre(filled, QStringLiteral("Рок"));
    db.SetAlbum(filled, QStringLiteral("Звезда"));
    db.SetTitle(filled, QStringLiteral("Старое"));
    db.SetComment(filled, QStringLiteral("убрать"));
    db.SetTrack(filled, QStringLiteral("1"));
    db.SetAdditional1(filled, QStringLiteral("доп"));
    // State and custom mark are reset last, since the setters above may have touched them, so that
    // what Snapshot shows of them comes from the compared calls.
    db.SetState(filled, 0);
    filled->SetCustMark(0);
}

} // namespace

// Taking a record's texts in one call leaves what the getter, compare and setter of each text
// in turn leave: values, dictionary entries and their IDs, marks, and the changes told, in
// and outside a batch and for an item's own tag.
TEST(FieldValues, TakenTextsMatchTheirSettersOneByOne)
{
    // A field named here needs a row in TakenFields, because the one-by-one side looks its getter
    // and setter up there and uses the result straight away.
    const std::vector<std::pair<TFields, QString>> texts = {
        {fkxArtist, u"Кино"_qs},         {fkxAlbum, u"Группа крови"_qs}, {fkxCopyright, u"©"_qs},
        {fkxGenre, u"Рок-н-ролл"_qs},    {fkxDate, u"1988"_qs},          {fkxAdditional1, u"доп"_qs},
        {fkxTrack, u"1"_qs},             {fkxTitle, u"Группа крови"_qs}, {fkxComment, QString()},
        {fkxGenreComment, u"жанр"_qs},   {fkxFullAlbumName, u"Кино - Группа крови"_qs},
        {fkxAlbumComment, u"восьмой"_qs}, {fkxArtistComment, u"группа"_qs}, {fkxEncoder, u"LAME"_qs},
        {fkxTitle, u"Группа крови (ремастер)"_qs}, // a field given twice takes the last text
        {fkxAlbumArtist, u"Кино"_qs},
        {fkxCUESheet, u"REM GENRE Rock"_qs},
        {fkxLang, u"rus"_qs},
        {fkxTempo, u"быстро"_qs},
        {fkxMod, u"ремастер"_qs},
        {fkxAdditional2, u"ещё"_qs},
        {fkxURL, u"http://example.org/"_qs},
        {fkxLirics, u"Тёплое место"_qs},
        {fkxTrackList, u"1. Группа крови"_qs},
        {fkxGenreTree, u"Рок\\Русский рок"_qs},
        {fkxAlbumLabel, u"Мелодия"_qs},
        {fkxAlbumType, u"Альбом"_qs},
        {fkxArtistLang, u"rus"_qs},
        {fkxArtistImgFolder, u"C:\\Картинки"_qs},
        {fkxArtistSub, u"Виктор Цой"_qs},
        {fkxArtistSubOld, u"Гарин и гиперболоиды"_qs},
        {fkxArtistStartDate, u"1981"_qs},
        {fkxArtistSame, u"Цой"_qs},
        {fkxArtistAlbums, u"45"_qs},
        {fkxFileChanelMode, u"Stereo"_qs},
        {fkxPublisher, u"Мелодия"_qs},
        {fkxComposer, u"Виктор Цой"_qs},
    };
    const TTakeCase cases[] = {
        {"in a batch", true, false},
        {"outside a batch", false, false},
        {"a new item's tag", true, true},
    };
    for (const TTakeCase& c : cases) {
        // Both databases get the same preparation, so later differences stem from the two ways of
        // storing. The first index of items is the database and the second the item: items[1][0]
        // is the filled item of together.
        TKXDataBase oneByOne, together;
        TDBFieldID items[2][2];
        Prepare(oneByOne, items[0][0], items[0][1]);
        Prepare(together, items[1][0], items[1][1]);
        // The recorders start after Prepare and watch one database each, so the preparing calls
        // stay out of the lists compared at the end.
        TFieldChangeRecorder toldOneByOne(oneByOne), toldTogether(together);
        for (int item = 0; item < 2; ++item) {
            for (TKXDataBase* db : {&oneByOne, &together}) {
                // The comparison gives 0 for oneByOne and 1 for together, which picks the record
                // that belongs to the database in hand.
                const TDBFieldID id = items[db == &together][item];
                if (c.InBatch)
                    db->BeginUpdate();
                // Set after BeginUpdate and cleared before EndUpdate, the flag covers just the
                // storing calls.
                db->NullDataChangeFlag = c.Unrecorded;
                if (db == &oneByOne) {
                    for (const auto& [field, text] : texts) {
                        // A structured binding cannot be captured by its plain name before C++20,
                        // hence field = field.
                        const TTextField& taken =
                            *std::find_if(std::begin(TakenFields), std::end(TakenFields),
                                          [field = field](const TTextField& f) { return f.Field == field; });
                        // Skipping equal texts is part of the sequence to match: SetTitle records
                        // even an unchanged title, so TakeTexts has to compare before it stores as
                        // well. The second title is compared with the first one, which has just
                        // been stored.
                        if (text != (db->*taken.Get)(id))
                            (db->*taken.Set)(id, text);
                    }
                } else {
                    std::vector<TKXTakenText> taken;
                    for (const auto& [field, text] : texts)
                        taken.push_back({field, text});
                    db->TakeTexts(id, taken);
                }
                db->NullDataChangeFlag = false;
                if (c.InBatch)
                    db->EndUpdate();
            }
        }
        EXPECT_EQ(Snapshot(together), Snapshot(oneByOne)) << c.What;
        EXPECT_EQ(toldTogether.Sets, toldOneByOne.Sets) << c.What;
        // The two sides could agree on a wrong title, so the field given twice is also checked
        // against a fixed text.
        EXPECT_EQ(together.Title(items[1][0]), u"Группа крови (ремастер)"_qs) << c.What;
    }
}

TEST(FieldValues, TakingATextOfAnotherKindRaisesBeforeStoringAny)
{
    TKXDataBase db;
    const TDBFieldID id = Add(db, QStringLiteral("C:\\a.mp3"));
    // The title stands first and would be stored by a call that simply works through the list. An
    // empty title afterwards shows that fkxBitRate was rejected before anything was written.
    const TKXTakenText texts[] = {{fkxTitle, u"Название"}, {fkxBitRate, u"128"}};
    db.BeginUpdate();
    EXPECT_THROW(db.TakeTexts(id, texts), EKXError);
    db.EndUpdate();
    EXPECT_EQ(db.Title(id), QString());
}
