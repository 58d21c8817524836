// The letter-case check's window: it runs the check once it is up and closes by itself.
#include "FileOpTestSupport.h"
#include "Screenshot.h"

#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "filework/ui/RegCheckDlg.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace {

TEST(RegCheckDlg, RunsTheCheckAndClosesItself)
{
    TFileOpFolder f;
    f.Write(QStringLiteral("Музыка/Кино - Группа крови.mp3"), "x");
    TKXDataBase db;
    TKXMultiQueryParam q;
    const TDBFieldID song = db.AddFile(f.Win(QStringLiteral("МУЗЫКА/кино - группа крови.MP3")), q);
    db.Notify(kxnSaved);

    EXPECT_EQ(ShowCaseCheck(db, nullptr), QDialog::Rejected);
    EXPECT_EQ(db.FilePath(song), f.Win(QStringLiteral("Музыка/Кино - Группа крови.mp3")));
    EXPECT_TRUE(db.DataIsChanged());

    TKXDataBase empty;
    EXPECT_EQ(ShowCaseCheck(empty, nullptr), QDialog::Rejected);
}

TEST(RegCheckDlg, Screenshot)
{
    TKXDataBase db;
    TRegCheckDlg dialog(db, nullptr);
    dialog.findChild<QTimer*>()->stop(); // the picture shows the window while it works
    dialog.findChild<QProgressBar*>()->setRange(0, 100);
    dialog.findChild<QProgressBar*>()->setValue(40);
    SaveScreenshot(dialog, QStringLiteral("RegCheckDlg"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Проверка регистра"));
}

} // namespace
