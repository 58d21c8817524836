/*
 * Follows a start of the program from its arguments to the window that carries them out.
 * ParseCommandLine splits the arguments into switches and a path, HandOverSteps turns these into
 * an ordered list of requests to a running program, and HandOver tries to deliver them. On the
 * receiving side HandleMainWindowMessage decodes a message and calls an IKXCommandTarget. The
 * tests put a recording target there, so each message can be compared with the exact list of calls
 * it causes.
 */
#include "mainwindow/KXCommandLine.h"
#include "mainwindow/KXHandOver.h"
#include "mainwindow/KXHandOverProtocol.h"
#include "mainwindow/KXReceivedCommands.h"
#include "catalogue/KXDataBase.h"
#include "platform/MessageEndpoint.h"
#include "platform/MessageTarget.h"

#include <gtest/gtest.h>

namespace {

QStringList Args(std::initializer_list<const char*> args)
{
    QStringList list;
    for (const char* arg : args)
        list << QString::fromUtf8(arg);
    return list;
}

// Records what the main window is asked to do.
class TRecordingTarget : public IKXCommandTarget
{
public:
    // Looked up by the handler to turn a path into an item; a test must set Catalogue before it
    // sends a find command, since the recorders below also read the file path through it.
    TKXDataBase* DataBase() override { return Catalogue; }
    bool FileExists(const QString& path) override { return Existing.contains(path); }
    void LoadTreeFile(const QString& path) override { Done << QStringLiteral("tree ") + path; }
    void OpenCatalogue(const QString& path) override { Done << QStringLiteral("open ") + path; }
    void StartAddPath(const QString& path) override { Done << QStringLiteral("add ") + path; }
    void FindSameInDB(TDBFieldID item, TFields field) override
    {
        Done << QStringLiteral("same %1 %2").arg(Catalogue->FilePath(item)).arg(int(field));
    }
    int TreePageCount() override { return 2; }
    void FindInTreePage(TDBFieldID item, int page) override
    {
        Done << QStringLiteral("page %1 %2").arg(Catalogue->FilePath(item)).arg(page);
    }
    QStringList VisibleTreePageNames() override { return {QStringLiteral("Исполнители"), QStringLiteral("Альбомы")}; }
    void SendToAimpHelper(uint32_t code, const QByteArray& data) override
    {
        // The byte count is recorded beside the text, so the terminator is checked as well: the
        // two page names and the line break make 20 UTF-16 characters, 40 bytes, and the closing
        // NUL brings them to 42.
        Done << QStringLiteral("aimp %1 %2 %3").arg(code).arg(data.size()).arg(CopyDataTextOf(data));
    }
    void DoRestoreApp() override { Done << QStringLiteral("restore"); }

    TKXDataBase* Catalogue = nullptr;
    QStringList Existing;
    // One line for each call, in call order; comparing the whole list also catches calls that
    // should not have been made.
    QStringList Done;
};

TWindowMessage CopyData(int64_t command, const QString& text, int64_t dwData = 0)
{
    // The command travels in WParam and the text in the data block; dwData carries the extra
    // number, which is a field for cdcFindSame and a page for cdcFindInTreePage.
    return {TMessageKind::mkCopyData, WM_COPYDATA, command, dwData, CopyDataText(text)};
}

} // namespace

TEST(KXCommandLineTest, SwitchesAreSortedOnceEachAndTheLastPathWins)
{
    // Switches are compared and sorted without regard to case: the later -no_activate is dropped
    // as a repeat and the first spelling stays, and -minimize_to_tray comes before -No_Activate
    // although a capital N has the lower code. The empty argument counts as neither switch nor
    // path.
    const TKXCommandLine line =
        ParseCommandLine(Args({"-No_Activate", "C:\\a.dkb", "", "-minimize_to_tray", "-no_activate", "D:\\Б.kxt"}));
    EXPECT_EQ(line.Switches, Args({"-minimize_to_tray", "-No_Activate"}));
    EXPECT_EQ(line.Path, QStringLiteral("D:\\Б.kxt"));
    EXPECT_TRUE(line.NoActivate());
    EXPECT_TRUE(line.MinimizeToTray());
    EXPECT_TRUE(ParseCommandLine({}).Switches.isEmpty());
}

TEST(KXHandOverTest, ASecondStartRestoresAndHandsTheFileOverOnlyWithASwitch)
{
    using K = THandOverStep::TKind;
    // Each row starts with a restore. A file step follows if there is at least one switch and the
    // file exists. A second restore closes the list unless -no_activate or -minimize_to_tray is
    // given. So -other with an existing file yields all three steps, while -no_activate with a
    // missing file leaves just the first restore.
    const struct { QStringList Args; bool Exists; std::vector<K> Steps; } cases[] = {
        {Args({"C:\\a.dkb"}), true, {K::hsRestore, K::hsRestore}},            // a double-click: no file
        {Args({"-no_activate", "C:\\a.dkb"}), true, {K::hsRestore, K::hsOpenFile}},
        {Args({"-minimize_to_tray", "C:\\a.dkb"}), true, {K::hsRestore, K::hsOpenFile}},
        {Args({"-no_activate", "C:\\a.dkb"}), false, {K::hsRestore}},
        {Args({"-other", "C:\\a.dkb"}), true, {K::hsRestore, K::hsOpenFile, K::hsRestore}},
        {Args({}), false, {K::hsRestore, K::hsRestore}},
    };
    for (const auto& c : cases) {
        const TKXCommandLine line = ParseCommandLine(c.Args);
        std::vector<K> kinds;
        // Existence is passed in as a flag, so the rows need no real files on the disk.
        for (const THandOverStep& step : HandOverSteps(line, ProgramPathOf(line.Path), c.Exists))
            kinds.push_back(step.Kind);
        EXPECT_EQ(kinds, c.Steps) << c.Args.join(u' ').toStdString();
    }
}

TEST(KXHandOverTest, ARunningProgramThatDoesNotAnswerEndsTheSecondStartUnserved)
{
    const TKXCommandLine line = ParseCommandLine(Args({"-no_activate"}));
    EXPECT_EQ(HandOver(line, {300, 300}), THandOverResult::hrNoAnswer); // nobody listens

    int served = 0;
    // The endpoint listens under the main window's class name, so this time there is something for
    // HandOver to find. Its handler would raise served, but this thread is busy inside HandOver
    // until that gives up.
    TMessageEndpoint hung(MainWindowClassName(), QString(), [&served](const TWindowMessage&) { return ++served; });
    ASSERT_TRUE(hung.Listen());
    EXPECT_EQ(HandOver(line, {300, 300}), THandOverResult::hrNoAnswer); // this thread never serves it
    EXPECT_EQ(served, 0);
}

TEST(KXReceivedCommandsTest, CopyDataCommandsReachTheirTargetsAndOtherWordsAreIgnored)
{
    TKXDataBase catalogue;
    TKXMultiQueryParam query;
    // The only item of the catalogue: song resolves to it, and any other path in a find command
    // names nothing.
    catalogue.AddFile(QStringLiteral("C:\\Музыка\\Кино\\Звезда.mp3"), query);
    TRecordingTarget target;
    target.Catalogue = &catalogue;
    // Stands in for the disk. Only cdcOpenFile depends on it here: D:\Новое is not listed and is
    // still passed on to StartAddPath.
    target.Existing = {QStringLiteral("C:\\Каталоги\\Дом.dkb"), QStringLiteral("C:\\Каталоги\\Деревья.KXT"),
                       QStringLiteral("C:\\Каталоги\\песня.mp3")};
    const QString song = QStringLiteral("C:\\Музыка\\Кино\\Звезда.mp3");
    // An opened file is sorted by its extension in any case: .KXT goes to the tree, .dkb to the
    // catalogue, .mp3 nowhere. A find command for a known item restores the window even if its
    // number is out of range; pages run from 0 to 1 because TreePageCount returns 2. For an
    // unknown item nothing happens, not even the restore.
    const struct { TWindowMessage Message; QStringList Done; } cases[] = {
        {CopyData(cdcOpenFile, QStringLiteral("C:\\Каталоги\\Дом.dkb")), {QStringLiteral("open C:\\Каталоги\\Дом.dkb")}},
        {CopyData(cdcOpenFile, QStringLiteral("C:\\Каталоги\\Деревья.KXT")), {QStringLiteral("tree C:\\Каталоги\\Деревья.KXT")}},
        {CopyData(cdcOpenFile, QStringLiteral("C:\\Каталоги\\песня.mp3")), {}},
        {CopyData(cdcOpenFile, QStringLiteral("C:\\Каталоги\\Нет.dkb")), {}},
        {CopyData(cdcAddFile, QStringLiteral("D:\\Новое")), {QStringLiteral("add D:\\Новое")}},
        {CopyData(cdcFindSame, song, 1), {QStringLiteral("same %1 %2").arg(song).arg(int(fkxAlbum)), QStringLiteral("restore")}},
        {CopyData(cdcFindSame, song, 9), {QStringLiteral("restore")}},
        {CopyData(cdcFindSame, QStringLiteral("C:\\Нет.mp3"), 0), {}},
        {CopyData(cdcFindInTreePage, song, 1), {QStringLiteral("page %1 1").arg(song), QStringLiteral("restore")}},
        {CopyData(cdcFindInTreePage, song, 2), {QStringLiteral("restore")}},  // the page count itself
        {CopyData(cdcFindInTreePage, song, -1), {QStringLiteral("restore")}},
        {CopyData(cdcSendTreePages, QString()), {QStringLiteral("aimp 2 42 Исполнители\r\nАльбомы")}},
        {CopyData(3, song), {}},
        {CopyData(7, song), {}},
        {{TMessageKind::mkSend, KXM_RESTOREAPP, 0, 0, {}}, {QStringLiteral("restore")}},
    };
    for (const auto& c : cases) {
        // The target is shared by the rows, so calls left from the previous one must go first.
        target.Done.clear();
        EXPECT_EQ(HandleMainWindowMessage(c.Message, target), 0);
        EXPECT_EQ(target.Done, c.Done) << c.Message.WParam << " " << CopyDataTextOf(c.Message.Data).toStdString();
    }

    // Nothing past the first NUL is read.
    target.Done.clear();
    TWindowMessage trailing = CopyData(cdcAddFile, QStringLiteral("D:\\А"));
    // CopyDataText ends its text with a NUL, so the added text lies behind the terminator of the
    // first one.
    trailing.Data += CopyDataText(QStringLiteral("лишнее"));
    HandleMainWindowMessage(trailing, target);
    EXPECT_EQ(target.Done, QStringList{QStringLiteral("add D:\\А")});
}

TEST(KXReceivedCommandsTest, OutsidePathsAreMappedToTheCatalogueForm)
{
    TKXDataBase catalogue;
    // The track number follows the last colon, not the one after the drive letter, and becomes a
    // file name below the cue sheet: track 3 turns into Album.cue\3.cuepart. Drive and network
    // paths pass through unchanged.
    const struct { QString Path; QString Normal; } cases[] = {
        {QStringLiteral("cue:C:\\Music\\Album.cue:3"), QStringLiteral("C:\\Music\\Album.cue\\3.cuepart")},
        {QStringLiteral("C:\\Музыка\\a.mp3"), QStringLiteral("C:\\Музыка\\a.mp3")},
        {QStringLiteral("\\\\server\\share\\a.mp3"), QStringLiteral("\\\\server\\share\\a.mp3")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeItemPath(c.Path, catalogue), c.Normal) << c.Path.toStdString();
}
