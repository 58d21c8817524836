/*
 * Runs the letter-case check from a short timer, so that exec() has its event loop going when the
 * work starts, and reports progress from the check's callback.
 */
#include "filework/ui/RegCheckDlg.h"

#include "catalogue/KXDataBase.h"
#include "filework/KXLetterCaseCheck.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

TRegCheckDlg::TRegCheckDlg(TKXDataBase& db, void* document, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      FDataBase(db), FDocument(document), Label1(new QLabel(QStringLiteral("Выполняется проверка регистра файлов и каталогов...."), this)),
      ProgressBar1(new QProgressBar(this)), Timer1(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Проверка регистра"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    ProgressBar1->setTextVisible(false);
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &TRegCheckDlg::Timer1Timer);
    Timer1->start();
}

void TRegCheckDlg::Timer1Timer()
{
    // The callback below processes events, so a running timer would fire again and start a second
    // check inside the first.
    Timer1->stop();
    // Zero-based positions: 200 records give a maximum of 199, and an empty catalogue gives 0
    // instead of -1.
    ProgressBar1->setMaximum(std::max(FDataBase.Count() - 1, 0));
    CheckStoredFileNamesCase(FDataBase, FDocument, [this](int, int position) {
        ProgressBar1->setValue(position);
        QCoreApplication::processEvents();
    });
    reject(); // closed, as the window's own close would
}

int ShowCaseCheck(TKXDataBase& db, void* document, QWidget* owner)
{
    TRegCheckDlg dialog(db, document, owner);
    return dialog.exec();
}
