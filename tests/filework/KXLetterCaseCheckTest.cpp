// The letter-case check on files in a temporary folder.
#include "FileOpTestSupport.h"

#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "filework/KXLetterCaseCheck.h"

namespace {

// Checks how CheckStoredFileNamesCase brings stored paths into line with the spelling on the disk,
// which notifications it sends and how it reports progress. The log keeps each reason and the
// pointer sent with kxnTreePagesReplaced, so a test can see that its own document argument comes
// through.
class TReasonLog : public TKXDBControlsNotificator
{
public:
    void KXDB_Notify(TKXDataBase*, uint32_t reason, void* data1, void*) override
    {
        Reasons.push_back(reason);
        if (reason == kxnTreePagesReplaced)
            Document = data1;
    }
    std::vector<uint32_t> Reasons;
    void* Document = nullptr;
};

// Both the folder and the file name of the first item are corrected. A path without a clear match
// stays whole: "MUSIC" and "music" are kept for the other two, although the folder itself has one
// spelling.
TEST(LetterCaseCheck, StoredNamesTakeTheFileSystemsSpelling)
{
    TFileOpFolder f;
    f.Write(QStringLiteral("Music/Abc.mp3"), "x");
    f.Write(QStringLiteral("Music/two.mp3"), "x");
    f.Write(QStringLiteral("Music/TWO.MP3"), "x"); // two spellings: neither is taken
    TKXDataBase db;
    TKXMultiQueryParam q;
    QString stored = f.Win(QStringLiteral("music/aBC.MP3"));
    const TDBFieldID abc = db.AddFile(stored, q);
    const TDBFieldID two = db.AddFile(f.Win(QStringLiteral("MUSIC/Two.mp3")), q);
    const TDBFieldID gone = db.AddFile(f.Win(QStringLiteral("music/gone.mp3")), q);
    db.SetPlayCount(db.Items(0), 7);
    // Marks the catalogue as saved, so the changed state checked at the end must come from the
    // check. The log is created afterwards and does not see this notification.
    db.Notify(kxnSaved);
    TReasonLog log;
    int document = 0;

    CheckStoredFileNamesCase(db, &document);

    EXPECT_EQ(db.FilePath(abc), f.Win(QStringLiteral("Music/Abc.mp3")));
    EXPECT_EQ(db.FilePath(two), f.Win(QStringLiteral("MUSIC/Two.mp3")));
    EXPECT_EQ(db.FilePath(gone), f.Win(QStringLiteral("music/gone.mp3")));
    EXPECT_EQ(db.FindFile(f.Win(QStringLiteral("Music/Abc.mp3"))), abc);
    EXPECT_EQ(log.Document, &document);
    EXPECT_EQ(db.PlayCount(db.Items(0)), 7);
    EXPECT_EQ(std::count(log.Reasons.begin(), log.Reasons.end(), kxnFieldsChanged), 2);
    EXPECT_TRUE(db.DataIsChanged());
}

TEST(LetterCaseCheck, EmptyCatalogueRecordsNothing)
{
    TKXDataBase db;
    db.Notify(kxnSaved);
    TReasonLog log;
    std::vector<int> positions;
    CheckStoredFileNamesCase(db, nullptr, [&](int, int position) { positions.push_back(position); });
    EXPECT_TRUE(positions.empty());
    // Only the closing broadcast: no field change is recorded.
    EXPECT_EQ(log.Reasons, (std::vector<uint32_t>{kxnTreePagesReplaced}));
}

// The 25 items have positions 0 to 24, and 24 is passed as the maximum. Calls come at 0, 10 and
// 20, with no closing call at 24. No files are written, so missing files count towards progress
// too.
TEST(LetterCaseCheck, ProgressComesEveryTenthItem)
{
    TFileOpFolder f;
    TKXDataBase db;
    TKXMultiQueryParam q;
    for (int i = 0; i < 25; ++i)
        db.AddFile(f.Win(QStringLiteral("f%1.mp3").arg(i, 2, 10, QLatin1Char('0'))), q);
    std::vector<int> positions;
    CheckStoredFileNamesCase(db, nullptr, [&](int max, int position) {
        EXPECT_EQ(max, 24);
        positions.push_back(position);
    });
    EXPECT_EQ(positions, (std::vector<int>{0, 10, 20}));
}

} // namespace
