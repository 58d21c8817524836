/*
 * Loads small test plug-ins from a temporary folder and checks which of them the host starts, asks
 * and gives up on. A test names its libraries when it builds the host, may add more files, and
 * then calls Load, which creates the manager and scans the folder. The plug-ins write their calls
 * into a log shared through the folder, and the tests compare that log with the results and the
 * catalogue's fields. File names steer the outcome: a name containing "fail-" and a plug-in's name
 * makes that plug-in fail.
 */
#include "catalogue/KXDataBase.h"
#include "filework/KXPlugInManager.h"
#include "PlugInTestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <thread>

namespace {

// The members are destroyed in reverse order, so the manager goes before the catalogue it points
// to and the folder its libraries were loaded from.
struct TLoaded
{
    TTestPlugInFolder Folder;
    TKXDataBase DB;
    std::unique_ptr<TKXPlugInManager> Manager;

    explicit TLoaded(const QStringList& plugIns)
    {
        for (const QString& name : plugIns)
            Folder.Add(name);
    }
    // Kept apart from the constructor so that a test can put further files into the folder before
    // it is scanned. PlugIn works only after this call, since it looks through the manager's list.
    TKXPlugInManager& Load()
    {
        Manager = std::make_unique<TKXPlugInManager>(&DB, Folder.GuardDir());
        Manager->LoadPlugIns(Folder.Dir());
        return *Manager;
    }
    TKXPlugIn* PlugIn(const QString& fileName) const
    {
        for (int i = 0; i < Manager->PlugIns().Count(); ++i) {
            if (QFileInfo(Manager->PlugIns().GetPlugin(i)->ModuleName()).fileName() == fileName)
                return Manager->PlugIns().GetPlugin(i);
        }
        return nullptr;
    }
    TDBFieldID Item(const QString& path)
    {
        TKXMultiQueryParam query;
        return DB.AddFile(path, query);
    }
    bool LibraryMapped(const QString& fileName) const
    {
        // RTLD_NOLOAD gives a handle only if the library is already in the process, so the
        // question itself loads nothing. A handle obtained this way still counts as a reference,
        // and without dlclose the library would stay mapped.
        void* handle = dlopen(Folder.PathOf(fileName).toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr)
            dlclose(handle);
        return handle != nullptr;
    }
};

// Keeps the order of the manager's list, which is the order in which plug-ins are asked.
QStringList FileNames(TKXPlugInManager& manager)
{
    QStringList names;
    for (int i = 0; i < manager.PlugIns().Count(); ++i)
        names << QFileInfo(manager.PlugIns().GetPlugin(i)->ModuleName()).fileName();
    return names;
}

} // namespace

TEST(PlugInManager, LoadsGeneralPlugInsAtStartAndFormatPlugInsOnFirstUse)
{
    // The format plug-in is named first on purpose: the list checked below starts with the general
    // one, so the order does not follow the order of adding.
    TLoaded host({"fmt_breader", "gen_areader", "pl_reader", "rep_reader"});
    host.Folder.Add("gen_areader", "GEN_upper.so");    // the prefix test is case-sensitive
    host.Folder.Add("gen_areader", "gen_areader.so.1"); // not the library ending
    host.Folder.Add("gen_areader", "other.so");
    host.Folder.AddFile("readme.txt", "text");
    TKXPlugInManager& manager = host.Load();

    EXPECT_EQ(FileNames(manager),
              QStringList({"gen_areader.so", "fmt_breader.so", "pl_reader.so", "rep_reader.so"}));
    EXPECT_TRUE(host.PlugIn("gen_areader.so")->Ready());
    EXPECT_FALSE(host.PlugIn("fmt_breader.so")->Ready());
    // The others are already listed, but only the general plug-in's init function has run so far.
    EXPECT_EQ(host.Folder.Log(), QStringList({"gen_areader init"}));
    EXPECT_EQ(host.PlugIn("gen_areader.so")->Name(), "Reader gen_areader");
    EXPECT_EQ(host.PlugIn("gen_areader.so")->Features(), 3u);

    // Only the general plug-in with file support and the format plug-in serve files.
    TFileSupportPlugInList& files = manager.FileSupport();
    ASSERT_EQ(files.Count(), 2);
    EXPECT_EQ(files.Items(0), host.PlugIn("gen_areader.so"));
    EXPECT_EQ(files.Items(1), host.PlugIn("fmt_breader.so"));
    // The list stays suspended until something needs the format plug-ins; the ReadTag call below
    // ends that.
    EXPECT_TRUE(files.Suspended());

    // The general plug-in can read mp3 itself, yet this first read also loads the format plug-in.
    // The playlist and report plug-ins stay unloaded, as they serve no files.
    EXPECT_EQ(files.ReadTag(host.Item("C:\\m\\a.mp3"), "C:\\m\\a.mp3"), 0);
    EXPECT_TRUE(host.PlugIn("fmt_breader.so")->Ready());
    EXPECT_TRUE(host.Folder.Logged("fmt_breader init"));
    EXPECT_FALSE(host.PlugIn("pl_reader.so")->Ready());
    EXPECT_FALSE(host.PlugIn("rep_reader.so")->Ready());
    // The list joins what the two plug-ins claim, here flac and mp3, with playlist extensions that
    // the host adds itself.
    EXPECT_EQ(files.SupportedExt().Items(), QStringList({"aimppl", "cue", "flac", "m3u", "m3u8", "mp3"}));
}

TEST(PlugInManager, MissingFolderAddsNothing)
{
    TKXDataBase db;
    TKXPlugInManager manager(&db, QDir::tempPath() + "/kx-no-guard");
    manager.LoadPlugIns("/nonexistent/plugins");
    EXPECT_EQ(manager.PlugIns().Count(), 0);
    // With no plug-in to ask, the answer is 3, even though the item is null.
    EXPECT_EQ(manager.FileSupport().ReadTag(nullptr, "C:\\a.mp3"), 3);
}

TEST(PlugInManager, ReadsByExtensionInListOrder)
{
    struct Case
    {
        const char* Path;
        int32_t Result;
        const char* Title; // after the read
        const char* AskedFirst;
        const char* AskedSecond;
    };
    // A result of 0 means that a plug-in read the file, 4 that those asked all failed, and 3 that
    // none claims the extension. The last path has a dot only in its folder, so its extension is
    // empty, and fmt_creader claims the empty extension.
    const Case cases[] = {
        {"C:\\m\\x.mp3", 0, "gen_areader:x.mp3", "gen_areader", nullptr},
        {"C:\\m\\y.MP3", 0, "gen_areader:y.MP3", "gen_areader", nullptr},
        {"C:\\m\\fail-gen_areader.mp3", 0, "fmt_breader:fail-gen_areader.mp3", "gen_areader", "fmt_breader"},
        {"C:\\m\\fail-gen_areader-fail-fmt_breader.mp3", 4, "", "gen_areader", "fmt_breader"},
        {"C:\\m\\z.flac", 0, "fmt_breader:z.flac", "fmt_breader", nullptr},
        {"C:\\m\\w.wma", 3, "", nullptr, nullptr},
        {"C:\\m\\list.m3u", 3, "", nullptr, nullptr}, // the host's own extension, claimed by none
        {"C:\\m.d\\noext", 0, "fmt_creader:noext", "fmt_creader", nullptr},
    };
    TLoaded host({"gen_areader", "fmt_breader", "fmt_creader"});
    TFileSupportPlugInList& files = host.Load().FileSupport();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        // The log grows over the whole test, so it is emptied to leave only this path's calls for
        // the comparison.
        host.Folder.ClearLog();
        const TDBFieldID id = host.Item(c.Path);
        EXPECT_EQ(files.ReadTag(id, c.Path), c.Result);
        EXPECT_EQ(host.DB.Title(id), c.Title);
        // A failed read takes none of the plug-in's changes (it set BPM to 99).
        EXPECT_EQ(host.DB.BPM(id), c.Result == 0 ? "120" : "0");
        QStringList asked;
        for (const char* name : {c.AskedFirst, c.AskedSecond}) {
            if (name != nullptr)
                asked << QString::fromLatin1(name) + " read " + c.Path;
        }
        // The first read also loads the format plug-ins, so their init lines are filtered out
        // before comparing.
        QStringList reads = host.Folder.Log().filter(" read ");
        EXPECT_EQ(reads, asked);
    }
}

// A successful read clears only the bit for a difference from the tag. A successful write also
// clears the bit for a missing tag, because the file has one afterwards. The picture bit survives
// both, and a failed read changes none of the three.
TEST(PlugInManager, SuccessfulReadAndWriteClearStateBits)
{
    TLoaded host({"gen_areader"});
    TFileSupportPlugInList& files = host.Load().FileSupport();
    const TDBFieldID id = host.Item("C:\\m\\x.mp3");
    const uint8_t bits = KXStateDiffersFromTag | KXStateNoTag | KXStateHasPicture;

    host.DB.SetState(id, bits);
    ASSERT_EQ(files.ReadTag(id, "C:\\m\\fail-gen_areader.mp3"), 4);
    EXPECT_EQ(host.DB.State(id), bits);
    ASSERT_EQ(files.ReadTag(id, "C:\\m\\x.mp3"), 0);
    EXPECT_EQ(host.DB.State(id), KXStateNoTag | KXStateHasPicture);

    // The read above has cleared a bit, so all three are set again to see what the write alone
    // does.
    host.DB.SetState(id, bits);
    host.DB.SetTitle(id, "Мой заголовок");
    ASSERT_EQ(files.WriteTag(id, "C:\\m\\x.mp3"), 0);
    EXPECT_EQ(host.DB.State(id), KXStateHasPicture);
    // The plug-in's log shows each Cyrillic letter as a question mark: three, a space, then nine
    // for the two words of the title.
    EXPECT_TRUE(host.Folder.Logged("gen_areader write C:\\m\\x.mp3 title=??? ?????????"));
    EXPECT_EQ(host.DB.Title(id), "Мой заголовок"); // a write takes nothing back
    EXPECT_EQ(files.WriteTag(id, "C:\\m\\fail-gen_areader.mp3"), 4);
    EXPECT_EQ(files.WriteTag(id, "C:\\m\\x.ogg"), 3);
}

// The item's stored path and the path given to the call differ, and both the log and the title
// must show the given one.
TEST(PlugInManager, FileNameGivenForTheCallReplacesThePath)
{
    TLoaded host({"gen_areader"});
    TFileSupportPlugInList& files = host.Load().FileSupport();
    const TDBFieldID id = host.Item("C:\\m\\stored.mp3");
    ASSERT_EQ(files.ReadTag(id, "C:\\other\\given.mp3"), 0);
    EXPECT_EQ(host.Folder.Log().filter(" read "), QStringList({"gen_areader read C:\\other\\given.mp3"}));
    EXPECT_EQ(host.DB.Title(id), "gen_areader:given.mp3");
}

TEST(PlugInManager, BrokenLibrariesAreReportedAndSkipped)
{
    TLoaded host({"gen_noinit", "gen_throwinit", "fmt_nofeatures", "gen_thrower", "gen_areader", "fmt_breader"});
    host.Folder.AddFile("gen_broken.so", "not a library");
    TKXPlugInManager& manager = host.Load();
    TFileSupportPlugInList& files = manager.FileSupport();
    // Loads the format plug-ins now, without a read, so their load errors can be checked below.
    // This is also the first of the two init attempts of fmt_nofeatures counted further down.
    files.Resume();

    // Lacks the init function: stays loaded, with no features and no procedures.
    TKXPlugIn* noInit = host.PlugIn("gen_noinit.so");
    EXPECT_TRUE(noInit->Ready());
    EXPECT_EQ(noInit->Features(), 0u);
    EXPECT_TRUE(noInit->LoadError().contains("KXPlugInInitFunction"));
    for (const char* name : {"gen_broken.so", "gen_throwinit.so", "fmt_nofeatures.so"}) {
        SCOPED_TRACE(name);
        TKXPlugIn* plugIn = host.PlugIn(name);
        EXPECT_FALSE(plugIn->Ready());
        EXPECT_FALSE(plugIn->LoadError().isEmpty());
        EXPECT_EQ(plugIn->ReadTagProc(), nullptr);
        // A library that failed to start must be unloaded again, not just marked as not ready.
        EXPECT_FALSE(host.LibraryMapped(name));
    }
    EXPECT_TRUE(host.PlugIn("gen_areader.so")->Ready());
    EXPECT_TRUE(host.PlugIn("fmt_breader.so")->Ready());

    // The unloaded format plug-in still claims "wav": every read tries to load it again.
    const TDBFieldID id = host.Item("C:\\m\\a.wav");
    EXPECT_EQ(files.ReadTag(id, "C:\\m\\a.wav"), 4);
    // One attempt came from Resume and one from the read just made; the plug-in never gets as far
    // as being asked for a tag.
    EXPECT_EQ(host.Folder.Log().count("nofeatures init"), 2);
    EXPECT_FALSE(host.Folder.Logged("nofeatures read"));

    // Exceptions out of the procedures: a read answers 1 and takes nothing back, a write 4.
    const TDBFieldID ogg = host.Item("C:\\m\\a.ogg");
    EXPECT_EQ(files.ReadTag(ogg, "C:\\m\\a.ogg"), 1);
    EXPECT_EQ(host.DB.BPM(ogg), "0");
    EXPECT_EQ(files.ReadTag(ogg, "C:\\m\\fail-gen_areader.mp3"), 0); // the thrower is passed over
    EXPECT_EQ(host.DB.Title(ogg), "fmt_breader:fail-gen_areader.mp3");
    EXPECT_EQ(files.WriteTag(ogg, "C:\\m\\a.ogg"), 4);
    QImage cover;
    EXPECT_FALSE(files.DrawAlbumArt("C:\\m\\a.mp3", cover, 100, 100));
    // The image must stay empty when the drawing plug-in throws.
    EXPECT_TRUE(cover.isNull());
    TKXExportArray none{};
    EXPECT_FALSE(files.EditAlbumArt(&none));
    // There is no result to check: the test passes here if the exception does not leave the call.
    host.PlugIn("gen_thrower.so")->Configure(ctSettingsDialog);

    // A broadcast goes on past the plug-in that throws.
    host.Folder.ClearLog();
    KXNativeUInt cell = 0;
    manager.PlugIns().CallBack(pnShowAbout, 0, &cell);
    EXPECT_EQ(host.Folder.Log(),
              QStringList({"gen_areader notify 5 own", "thrower notify 5", "fmt_breader notify 5 own"}));
    // A plug-in without procedures answers that the call is not supported, while one that throws
    // answers with an error, so a caller can tell the two apart.
    EXPECT_EQ(host.PlugIn("gen_noinit.so")->CallBack(pnShowAbout, 0, &cell), uint32_t(prNotSupported));
    EXPECT_EQ(host.PlugIn("gen_thrower.so")->CallBack(pnShowAbout, 0, &cell), uint32_t(prError));
}

TEST(PlugInManager, LibraryThatCrashedTheLastStartIsSkipped)
{
    TLoaded host({"gen_crash", "gen_areader"});
    GTEST_FLAG_SET(death_test_style, "fast"); // the child keeps this test's folders
    // The load crashes in a child process, so this process keeps running with no manager created.
    // What the child left on disk in the guard folder is all that the next Load can learn about
    // the crash.
    EXPECT_DEATH(host.Load(), "");
    host.Folder.ClearLog();

    TKXPlugInManager& manager = host.Load();
    // The skipped library still has its entry in the list, which lets its load error be read.
    EXPECT_EQ(manager.PlugIns().Count(), 2);
    TKXPlugIn* crash = host.PlugIn("gen_crash.so");
    EXPECT_FALSE(crash->Ready());
    EXPECT_TRUE(crash->LoadError().contains("аварийно"));
    EXPECT_TRUE(host.PlugIn("gen_areader.so")->Ready());

    // A new build of the library is tried again.
    QFile library(host.Folder.PathOf("gen_crash.so"));
    ASSERT_TRUE(library.open(QIODevice::ReadWrite));
    // Only the modification time is moved, by 60 seconds; the contents stay the same. That alone
    // is enough for the guard to treat the file as a new build.
    ASSERT_TRUE(library.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    EXPECT_FALSE(manager.InitGuard()->Quarantined(library.fileName()));
}

TEST(PlugInManager, ExtensionListsOfThePlugInAndTheHost)
{
    // The library does not exist, but splitting an extension text needs none; LoadLib fails for it
    // below.
    TKXPlugIn plugIn("/nonexistent/fmt_x.so", nullptr, true);
    const struct
    {
        const char* Text;
        QStringList Extensions;
    } lists[] = {
        {"mp3,ogg,", {"", "mp3", "ogg"}},
        {"mp3,ogg", {"mp3", "ogg"}},
        {"MP3,mp3,Ogg", {"MP3", "Ogg"}},
        {"", {""}}, // the comma the host appends ends one empty piece
    };
    for (const auto& list : lists) {
        plugIn.SetExtensions(list.Text);
        EXPECT_EQ(plugIn.SupportedFormatExt().Items(), list.Extensions) << list.Text;
    }
    EXPECT_FALSE(plugIn.LoadLib());

    // The leading dot is optional and letter case does not matter, but an empty text or a lone dot
    // is no match.
    for (const char* ext : {"m3u", ".M3U8", "Cue", "pls", ".aimppl"})
        EXPECT_TRUE(TFileSupportPlugInList::IsPlayListExt(ext)) << ext;
    for (const char* ext : {"mp3", "", ".", "m3ux"})
        EXPECT_FALSE(TFileSupportPlugInList::IsPlayListExt(ext)) << ext;

    const struct
    {
        const char* Path;
        const char* Ext;
    } paths[] = {{"C:\\m\\a.MP3", "MP3"}, {"C:\\m.d\\a", ""}, {"/m/a.tar.gz", "gz"}, {"a.", ""}};
    for (const auto& p : paths)
        EXPECT_EQ(TFileSupportPlugInList::FileExt(p.Path), p.Ext) << p.Path;
}

TEST(PlugInManager, ValidExtensionsLeaveOutTheBlackList)
{
    TLoaded host({"fmt_breader"});
    TFileSupportPlugInList& files = host.Load().FileSupport();
    // "MP3" removes the supported "mp3", so the comparison ignores letter case. "wma" is claimed
    // by no plug-in and changes nothing in the valid list, but it stays in the black list's text.
    files.ExtBlackList().SetText("MP3\r\nwma\r\n");
    EXPECT_EQ(files.ValidExt().Items(), QStringList({"aimppl", "cue", "flac", "m3u", "m3u8"}));
    const int mp3 = files.SupportedExt().IndexOf("mp3");
    EXPECT_FALSE(files.EnabliedExt(mp3));
    EXPECT_TRUE(files.EnabliedExt(files.SupportedExt().IndexOf("flac")));
    EXPECT_EQ(files.ExtBlackList().Text(), "MP3\r\nwma");
}

TEST(PlugInManager, WorkersReadAtOnceAndTheFormatPlugInsLoadOnce)
{
    TLoaded host({"fmt_breader"});
    TKXPlugInManager& manager = host.Load();
    constexpr int Workers = 6, Files = 40;
    std::vector<std::unique_ptr<TKXDataBaseUpdates>> children;
    // Each worker gets its own set of updates over the shared catalogue, all created here before
    // the first thread starts.
    for (int w = 0; w < Workers; ++w)
        children.push_back(std::make_unique<TKXDataBaseUpdates>(host.DB));
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int w = 0; w < Workers; ++w) {
        // The worker number is copied because the loop changes it while the threads run.
        threads.emplace_back([&, w] {
            TKXDataBaseUpdates& child = *children[size_t(w)];
            for (int f = 0; f < Files; ++f) {
                const QString path = QStringLiteral("C:\\w%1\\f%2.flac").arg(w).arg(f);
                TKXMultiQueryParam query;
                const TDBFieldID id = child.AddFile(path, query);
                // All workers start against a suspended list, so their first reads compete to load
                // the format plug-in. The title is read from the worker's own updates, which
                // received it because they were passed to the call.
                if (manager.FileSupport().ReadTag(id, path, &child) != 0
                    || child.Title(id) != QStringLiteral("fmt_breader:f%1.flac").arg(f))
                    ++failures;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Failures are only counted in the threads and checked here after the joins; the 6 workers
    // make 240 reads in all.
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(host.Folder.Log().count("fmt_breader init"), 1);
}
