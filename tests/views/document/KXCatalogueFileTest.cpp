// The catalogue file: every section round-trips, the save goes through ".tmp", damaged and
// foreign files fail without harm, the backup copy, the defaults and the tree file.

#include "DocumentTestSupport.h"
#include "ScriptedQuestions.h"

#include "views/document/KXCatalogueFile.h"
#include "views/document/KXDBEar.h"
#include "views/document/KXDefaultSections.h"
#include "views/document/KXFileReplace.h"

#include "catalogue/KXDataBaseStream.h"
#include "platform/SpecialFolders.h"
#include "util/BroxStreamUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class CatalogueFile : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    // Takes UTF-8, so tests can use Cyrillic file names.
    QString Name(const char* file) const { return Dir.filePath(QString::fromUtf8(file)); }
    QString Base() const { return Name("base.dkb"); }

    // A saved catalogue with every section filled.
    std::unique_ptr<TKXDataSet> SavedDocument()
    {
        auto document = NewDocument(Dir);
        FillSections(*document);
        BindOwnerBlock(*document);
        EXPECT_TRUE(document->SaveDataSetFile(Base())) << document->LastSaveFileExeption.toStdString();
        return document;
    }

    // The backup option is a global, so it is switched off before each test and again after it; a
    // test that turns it on cannot affect the next.
    void SetUp() override { OptUseBackupFiles = false; }
    void TearDown() override { OptUseBackupFiles = false; }
};

} // namespace

TEST_F(CatalogueFile, EverySectionLoadsBackEqual)
{
    auto saved = SavedDocument();
    const QByteArray first = FileBytes(Base());
    EXPECT_EQ(saved->DataBase().SourceFile(), Base()); // held for in-place writes
    // Gives up the file, so that from here only the second document holds it as its source.
    saved->DataBase().SetSourceFile(QString());

    auto loaded = NewDocument(Dir);
    QByteArray ownerBlock;
    BindOwnerBlock(*loaded, &ownerBlock);
    ASSERT_TRUE(loaded->LoadDataSetFile(Base()));
    EXPECT_EQ(loaded->DataBase().Count(), 25);
    EXPECT_EQ(loaded->DataBase().DataBaseComment, QStringLiteral("Моя фонотека"));
    EXPECT_EQ(loaded->FilterList()->Count(), saved->FilterList()->Count());
    EXPECT_GE(loaded->FilterList()->IndexOf(QStringLiteral("Русский рок")), 0);
    EXPECT_EQ(loaded->FormatStrList()->FormatStrs(), saved->FormatStrList()->FormatStrs());
    EXPECT_EQ(loaded->TagFormats(), saved->TagFormats());
    EXPECT_EQ(loaded->RenamePaterns(), QStringList{QStringLiteral("%(0,2)n — %1")});
    EXPECT_EQ(loaded->ColSetList()->IndexOf(QStringLiteral("Коротко")), 0);
    // Three folders went in; the two spellings of one folder merge and the rest is sorted.
    EXPECT_EQ(loaded->FavFolders(), (QStringList{QStringLiteral("C:\\Музыка"), QStringLiteral("D:\\Яблоко")}));
    EXPECT_EQ(loaded->TreePagesList().Count(), saved->TreePagesList().Count());
    EXPECT_EQ(ownerBlock, QByteArray("OWNER-BLOCK"));
    EXPECT_EQ(loaded->DataBase().SourceFile(), Base());

    // Saved again, the document writes the same bytes.
    ASSERT_TRUE(loaded->SaveDataSetFile(Base()));
    // Stronger than the field checks above: it also covers content they don't name, and it
    // requires that writing the same data gives the same bytes. The owner's block matches because
    // both documents have the same save handler.
    EXPECT_EQ(FileBytes(Base()), first);
}

TEST_F(CatalogueFile, SectionsFollowTheCatalogueStreamInTheirOrder)
{
    auto document = SavedDocument();
    QByteArray bytes = FileBytes(Base());
    QByteArray stream;
    // The catalogue stream is written once more by itself just to learn its length, because the
    // sections start right after it in the file.
    QBuffer catalogue(&stream);
    catalogue.open(QIODevice::WriteOnly);
    ASSERT_EQ(document->DataBase().SaveToStream(catalogue, Base()), 0u);

    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    file.seek(stream.size());
    // Each read begins where the one before it stopped. A section in another place, or one that
    // reads too much or too little, therefore makes the following reads fail.
    TFilterList filters;
    ASSERT_TRUE(filters.LoadFromStream(file, KXStreamVersion));
    TKXFormatStrList templates;
    ASSERT_TRUE(templates.LoadFromStream(file));
    QString tagFormats, renames, favourites;
    ReadStreamString(tagFormats, file);
    ReadStreamString(renames, file);
    // A list of patterns is stored as one string, with a line break after every entry, the last
    // one included.
    EXPECT_EQ(tagFormats, QStringLiteral("%2\\%3\\%n - %1\r\n%n. %1\r\n"));
    EXPECT_EQ(renames, QStringLiteral("%(0,2)n — %1\r\n"));
    TKXColSetList columnSets;
    EXPECT_GT(columnSets.ReadFromStream(file), 0u);
    // This section starts with a plain text tag. Peeking leaves the position alone, so
    // ReadTaggedString still finds the tag.
    EXPECT_EQ(file.peek(10), QByteArray("FavFolders"));
    ReadTaggedString(favourites, file, "FavFolders");
    EXPECT_EQ(favourites, QStringLiteral("C:\\Музыка\r\nD:\\Яблоко\r\n"));
    TKXTreePagesList pages;
    ASSERT_TRUE(pages.LoadFromStream(file, KXStreamVersion));
    EXPECT_EQ(file.readAll(), QByteArray("OWNER-BLOCK"));
}

TEST_F(CatalogueFile, SaveGoesThroughTmpAndLeavesNone)
{
    SavedDocument();
    EXPECT_TRUE(QFileInfo::exists(Base()));
    EXPECT_FALSE(QFileInfo::exists(Name("base.tmp")));
    // Only the last extension is replaced: "a.b.dkb" gives "a.b.tmp".
    EXPECT_EQ(TemporaryNameOf(Base()), Name("base.tmp"));
    EXPECT_EQ(TemporaryNameOf(Name("a.b.dkb")), Name("a.b.tmp"));
}

TEST_F(CatalogueFile, StaleTmpOfAKilledSaveIsReusedAndAUsersTmpIsKept)
{
    // What a killed save leaves: the start of a catalogue stream.
    WriteBytes(Name("base.tmp"), CatalogueStreamSignature().left(12));
    // The leftover holds the first 12 bytes of the catalogue signature. The save may take it over,
    // and it disappears with the rename.
    SavedDocument();
    EXPECT_FALSE(QFileInfo::exists(Name("base.tmp")));

    // The same name with other content belongs to the user. The save must succeed without touching
    // it, and whatever name it uses instead, no second ".tmp" may remain in the folder.
    const QByteArray userFile("мой список дел");
    WriteBytes(Name("base.tmp"), userFile);
    SavedDocument();
    EXPECT_EQ(FileBytes(Name("base.tmp")), userFile);
    EXPECT_EQ(QDir(Dir.path()).entryList({QStringLiteral("*.tmp")}).size(), 1);
}

TEST_F(CatalogueFile, ReadOnlyCatalogueFileIsReplaced)
{
    auto document = SavedDocument();
    // On Linux a rename needs write access to the folder and not to the file it replaces, so a
    // save through a temporary file works here where writing into the file would not.
    ASSERT_TRUE(QFile::setPermissions(Base(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    document->DataBase().DataBaseComment = QStringLiteral("Новый комментарий");
    ASSERT_TRUE(document->SaveDataSetFile(Base())) << document->LastSaveFileExeption.toStdString();

    auto loaded = NewDocument(Dir);
    BindOwnerBlock(*loaded);
    ASSERT_TRUE(loaded->LoadDataSetFile(Base()));
    EXPECT_EQ(loaded->DataBase().DataBaseComment, QStringLiteral("Новый комментарий"));
    // The new file must stay readable for its owner.
    EXPECT_TRUE(QFileInfo(Base()).permissions() & QFileDevice::ReadOwner);
}

TEST_F(CatalogueFile, FailedRenameIsAFailedSaveAndLeavesTheCatalogueUnsaved)
{
    // A folder in the catalogue's place cannot be replaced by a file.
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("base.dkb/inside")));
    auto document = NewDocument(Dir);
    FillSections(*document);
    BindOwnerBlock(*document);
    // Becomes the program's question service until the end of the test. One answer is scripted
    // because one message is expected; a second question would fail the test.
    TScriptedQuestions questions;
    questions.Answer(mrOk);

    EXPECT_FALSE(document->SaveDataSetFile(Base()));
    ASSERT_EQ(questions.Messages.size(), 1u);
    EXPECT_EQ(questions.Messages[0].Caption, QStringLiteral("Сохранение файла базы данных"));
    EXPECT_TRUE(questions.Messages[0].Text.startsWith(QStringLiteral("Ошибка записи в файл\r\n") + Base()));
    EXPECT_FALSE(document->LastSaveFileExeption.isEmpty());
    // After a failed save the changes still count as unsaved, and the document has no source file,
    // so nothing is taken as written. The temporary file is removed and the folder is left in
    // place.
    EXPECT_TRUE(document->DataBase().DataIsChanged());
    EXPECT_TRUE(document->DataBase().SourceFile().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Name("base.tmp")));
    EXPECT_TRUE(QFileInfo(Base()).isDir());
}

TEST_F(CatalogueFile, UnknownDriveFailsTheSaveWithItsReason)
{
    auto document = NewDocument(Dir);
    EXPECT_FALSE(document->SaveDataSetFile(QStringLiteral("Q:\\нет такого\\base.dkb")));
    EXPECT_FALSE(document->LastSaveFileExeption.isEmpty());
}

TEST_F(CatalogueFile, DamagedForeignOrCutFilesFailAndLeaveTheOpenCatalogueAsItWas)
{
    auto saved = SavedDocument();
    const QByteArray good = FileBytes(Base());
    QByteArray tailDamaged = good;
    tailDamaged[good.size() - 40] = char(0x7F); // inside the tree pages
    // Only the catalogue stream, as a writer that knows no document sections leaves it.
    QByteArray bare;
    {
        // Made by the catalogue alone, so it is a valid stream that ends where the first section
        // should begin.
        TKXDataBase db;
        AddItems(db, 3);
        QBuffer stream(&bare);
        stream.open(QIODevice::WriteOnly);
        ASSERT_EQ(db.SaveToStream(stream, Base()), 0u);
    }
    struct Case { const char* Name; QByteArray Bytes; };
    // The cuts are measured so that each ends in another part of the file. Dropping 30 bytes, for
    // example, removes the 11 bytes of the owner's block and the last 19 of the tree pages, so the
    // final section is incomplete.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"not a catalogue", QByteArray("Просто текстовый файл")},
        {"cut in the catalogue stream", good.left(200)},
        {"cut after the catalogue stream", good.left(good.size() - 400)},
        {"cut in the sections", good.left(good.size() - 30)},
        {"a bare catalogue stream", bare},
    };
    // Turned on to show that a failed load makes no backup, even with the option set.
    OptUseBackupFiles = true;
    const int filters = saved->FilterList()->Count();
    const int pages = saved->TreePagesList().Count();
    const QStringList tagFormats = saved->TagFormats();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString name = Name("damaged.dkb");
        WriteBytes(name, c.Bytes);
        // The load handler would overwrite this text, so finding it unchanged proves that the
        // handler was not called.
        QByteArray ownerBlock("unread");
        BindOwnerBlock(*saved, &ownerBlock);
        int notified = 0;
        // Listens to the open document for this one case. A failed load must not send a single
        // notice, because listeners would then react to a change that did not happen.
        TKXDBEar ear;
        ear.DataSet = saved.get();
        ear.OnNotify = [&notified](TKXDataBase*, uint32_t, void*, void*) { ++notified; };
        EXPECT_FALSE(saved->LoadDataSetFile(name));
        // From here on the checks cover both sides: the refused file keeps its bytes, and the open
        // document keeps its items, sections and source file. A load that replaced sections while
        // it was still reading would break them for the files that fail late.
        EXPECT_EQ(FileBytes(name), c.Bytes);
        EXPECT_FALSE(QFileInfo::exists(Name("damaged.dkbbak")));
        EXPECT_EQ(notified, 0);
        EXPECT_EQ(ownerBlock, QByteArray("unread"));
        EXPECT_EQ(saved->DataBase().Count(), 25);
        EXPECT_EQ(saved->DataBase().DataBaseComment, QStringLiteral("Моя фонотека"));
        EXPECT_EQ(saved->DataBase().SourceFile(), Base()); // still written in place
        EXPECT_EQ(saved->FilterList()->Count(), filters);
        EXPECT_EQ(saved->TreePagesList().Count(), pages);
        EXPECT_EQ(saved->TagFormats(), tagFormats);
    }
}

TEST_F(CatalogueFile, MissingFileFailsAndLeavesTheCatalogueClosed)
{
    auto document = NewDocument(Dir);
    EXPECT_FALSE(document->LoadDataSetFile(Name("нет.dkb")));
    EXPECT_TRUE(document->DataBase().SourceFile().isEmpty());
}

TEST_F(CatalogueFile, OwnerBlockMayBeMissing)
{
    auto document = NewDocument(Dir);
    FillSections(*document);
    ASSERT_TRUE(document->SaveDataSetFile(Base())); // no owner's handler: nothing after the pages
    auto loaded = NewDocument(Dir);
    QByteArray block("unread");
    // Unlike in a failed load, the handler does run here. It finds nothing to read, so the text
    // changes from "unread" to empty.
    BindOwnerBlock(*loaded, &block);
    EXPECT_TRUE(loaded->LoadDataSetFile(Base()));
    EXPECT_TRUE(block.isEmpty());

    // A document without an owner opens a file that has an owner's block.
    SavedDocument();
    auto ownerless = NewDocument(Dir);
    // The bytes after the tree pages have no reader in this document, and that must not make the
    // load fail.
    ASSERT_TRUE(ownerless->LoadDataSetFile(Base()));
    EXPECT_EQ(ownerless->DataBase().Count(), 25);
}

TEST_F(CatalogueFile, BackupIsWrittenOnlyWhenOnAndAfterAGoodLoad)
{
    SavedDocument();
    auto document = NewDocument(Dir);
    BindOwnerBlock(*document);
    ASSERT_TRUE(document->LoadDataSetFile(Base()));
    // Neither the save nor a load with the option off makes a copy.
    EXPECT_FALSE(QFileInfo::exists(Name("base.dkbbak")));

    OptUseBackupFiles = true;
    ASSERT_TRUE(document->LoadDataSetFile(Base()));
    // The copy's name adds "bak" to the whole file name, extension included: "base.dkb" gives
    // "base.dkbbak".
    EXPECT_EQ(FileBytes(Name("base.dkbbak")), FileBytes(Base()));
    EXPECT_EQ(BackupFileNameOf(Base()), Name("base.dkbbak"));
}

TEST_F(CatalogueFile, DefaultsFillEverySectionButFavouriteFolders)
{
    auto document = NewDocument(Dir);
    // Set before the defaults are loaded, so the last check shows that they fill the other
    // sections and leave the user's own folders alone.
    document->SetFavFolders({QStringLiteral("C:\\Любимое")});
    document->LoadAdditionalData(QString());
    EXPECT_GT(document->TreePagesList().Count(), 3);
    EXPECT_GT(document->FilterList()->Count(), 0);
    EXPECT_GT(document->FormatStrList()->Count(), 0);
    EXPECT_TRUE(document->TagFormats().contains(QStringLiteral("%2\\%3\\%n - %1")));
    EXPECT_GT(document->ColSetList()->Count(), 0);
    EXPECT_FALSE(document->RenamePaterns().isEmpty());
    EXPECT_EQ(document->FavFolders(), QStringList{QStringLiteral("C:\\Любимое")});
}

TEST_F(CatalogueFile, ExportedDefaultsAreTheSectionsBytesAndAreOverwritten)
{
    auto document = SavedDocument();
    const QString folder = Name("config");
    document->SaveAdditionalData(folder);
    // Changed between two exports into the same folder: the file checked below must hold only the
    // new pattern, so the second export has to overwrite the first.
    document->TagFormats() = {QStringLiteral("%1")};
    document->SaveAdditionalData(folder);

    const QStringList expected{QStringLiteral("treelist.bin"), QStringLiteral("filters.bin"), QStringLiteral("listpat.txt"),
                               QStringLiteral("tagpat.txt"), QStringLiteral("RenamePat.txt"), QStringLiteral("DefColSet.bin")};
    for (const QString& file : expected)
        EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(file))) << file.toStdString();
    QByteArray tagpat;
    QBuffer out(&tagpat);
    out.open(QIODevice::WriteOnly);
    // The expected bytes come from the function that writes strings into the catalogue, since the
    // exported file has that form and not that of bare text, whatever its extension.
    WriteStreamString(QStringLiteral("%1\r\n"), out);
    EXPECT_EQ(FileBytes(QDir(folder).filePath(QStringLiteral("tagpat.txt"))), tagpat);

    // The exported tree pages read back like the resource does.
    TKXTreePagesList pages;
    ASSERT_TRUE(pages.LoadFromFile(QDir(folder).filePath(QStringLiteral("treelist.bin"))));
    EXPECT_EQ(pages.Count(), document->TreePagesList().Count());
    EXPECT_TRUE(DefaultExportFolder().startsWith(SpecialFolderHostPath(TSpecialFolder::sfLocalAppData)));
}

TEST_F(CatalogueFile, TreeFileRoundTripsAndAForeignOneIsRefused)
{
    auto document = SavedDocument();
    const QString tree = Name("страницы.kxt");
    ASSERT_TRUE(document->SaveTreeFile(tree));
    const QByteArray bytes = FileBytes(tree);
    // The signature is stored as two-byte characters, low byte first. The explicit length is
    // needed because a plain C string would end at the first zero byte.
    EXPECT_EQ(bytes.left(10), QByteArray("K\0X\0T\0r\0e\0", 10));
    // The number 12 as four bytes, lowest first, directly after the signature's first ten bytes.
    EXPECT_EQ(bytes.mid(10, 4), QByteArray("\x0C\0\0\0", 4));

    auto other = NewDocument(Dir);
    ASSERT_TRUE(other->LoadTreeFile(tree));
    EXPECT_EQ(other->TreePagesList().Count(), document->TreePagesList().Count());
    // The tree file carries the filters along with the pages, so pages that name a filter find it
    // in another document.
    EXPECT_GE(other->FilterList()->IndexOf(QStringLiteral("Русский рок")), 0);

    const int pagesBefore = other->TreePagesList().Count();
    struct Case { const char* Name; QByteArray Bytes; };
    QByteArray foreign = bytes;
    foreign[0] = 'X';
    // A wrong first letter, an end that is missing, and a file of 12 bytes that stops in the
    // middle of the number at bytes 10 to 13.
    const Case refused[] = {{"other signature", foreign}, {"cut", bytes.left(bytes.size() - 20)}, {"short", bytes.left(12)}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.Name);
        WriteBytes(tree, c.Bytes);
        // Emptied before each attempt, so a count of 0 afterwards proves that a refused file
        // delivered no filters, even when it breaks off only after them.
        other->FilterList()->Clear();
        EXPECT_FALSE(other->LoadTreeFile(tree));
        EXPECT_EQ(other->TreePagesList().Count(), pagesBefore);
        EXPECT_EQ(other->FilterList()->Count(), 0);
    }
}
