/*
 * Runs a catalogue copy, move or rename behind a progress window that is not modal.
 * ProcessFilesWithProgress builds the window and gives the file operator callbacks that lead back
 * to it: the start stores the worker, progress reports move the bars, and the finish drops the
 * worker and closes the window. Until FFinish is set, the cancel button, the close box and Escape
 * all end in the same abort question. A Yes only sets the worker's Abort flag, so the window goes
 * away through Finished and not through the user's click.
 */
#include "filework/ui/FileOpThreadStatus.h"

#include "filework/KXFileOperator.h"
#include "filework/KXPlayerServices.h"
#include "util/KXQuestions.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int FileBarRange = 1000;

// A path line shortened in the middle to the label's width; the whole path is its tool tip.
void SetPathLine(QLabel* line, const QString& path)
{
    line->setToolTip(path);
    // The text is cut for the width the label has now; a later resize leaves it as it is until the
    // next call.
    line->setText(line->fontMetrics().elidedText(path, Qt::ElideMiddle, std::max(line->width(), 100)));
}

} // namespace

TFileOpThreadStatus::TFileOpThreadStatus(TMainFileOperationType operation, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FTotalBar(new QProgressBar(this)), FFileBar(new QProgressBar(this)), FSourceLine(new QLabel(this)),
      FDestLine(new QLabel(this)), FCancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    setWindowTitle(OperationCaption(operation));
    // An accepted close frees the window, so anything that may outlive it has to hold it through a
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* group = new QGroupBox(QStringLiteral("Ход выполнения"), this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(new QLabel(QStringLiteral("Общий"), group));
    groupLayout->addWidget(FTotalBar);
    groupLayout->addWidget(new QLabel(QStringLiteral("Для файла"), group));
    groupLayout->addWidget(FFileBar);
    groupLayout->addWidget(FSourceLine);
    groupLayout->addWidget(FDestLine);
    for (QProgressBar* bar : {FTotalBar, FFileBar})
        bar->setTextVisible(false);
    // A range of 0 to 0 would turn the bar into Qt's busy indicator, so the maximum starts at 1;
    // Progress keeps the same lower limit.
    FTotalBar->setRange(0, 1);
    FTotalBar->setValue(0);
    FFileBar->setRange(0, FileBarRange);
    FFileBar->setValue(0);
    for (QLabel* line : {FSourceLine, FDestLine}) {
        line->setMinimumWidth(440);
        // Plain text keeps a file name that looks like HTML from being rendered as markup.
        line->setTextFormat(Qt::PlainText);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(FCancel, &QPushButton::clicked, this, &TFileOpThreadStatus::AskAbort);
}

QString TFileOpThreadStatus::OperationCaption(TMainFileOperationType operation)
{
    switch (operation) {
    case mfoCopy: return QStringLiteral("Копирование");
    case mfoMove: return QStringLiteral("Перемещение");
    case mfoRename: break;
    }
    return QStringLiteral("Переименование");
}

int TFileOpThreadStatus::FileBarPosition(int64_t transferred, int64_t total)
{
    if (total <= 0)
        return 0;
    // A count beyond the total gives a full bar: 1500 of 1000 bytes is clamped to 1000 and yields
    // 1000. The result is truncated, so 1 of 3 yields 333.
    transferred = std::clamp<int64_t>(transferred, 0, total);
    // In floating point: the product of two 64-bit counts would overflow.
    return int(double(transferred) / double(total) * FileBarRange);
}

void TFileOpThreadStatus::Progress(TFileOperationThread* worker, TFOState state)
{
    // The maximum goes first because QProgressBar ignores a value outside its range: file 5 would
    // be dropped while the range is still 0 to 1.
    FTotalBar->setMaximum(std::max(worker->TotalFilesCount(), 1));
    FTotalBar->setValue(worker->CurrentFileNumber());
    FFileBar->setValue(FileBarPosition(worker->CurrentFileTotalBytesTransferred(), worker->CurrentFileTotalSize()));
    // The paths are set only when a file is being prepared; reports in other states move just the
    // bars.
    if (state == fosPrepare) {
        SetPathLine(FSourceLine, worker->FileName(worker->CurrentFileNumber()));
        SetPathLine(FDestLine, worker->DestFileName());
    }
}

void TFileOpThreadStatus::Finished()
{
    // The flag must be set before close(), or closeEvent would refuse the close and ask about
    // aborting instead.
    FFinish = true;
    FileOperationThread = nullptr;
    close();
}

// The window is itself the operator's question service and passes both kinds of question on to
// FQuestions.
TColisionAnswer TFileOpThreadStatus::FileNameColision(const QString& existingName, const QString& sourceName)
{
    return FQuestions.FileNameColision(existingName, sourceName);
}

bool TFileOpThreadStatus::RetryAfterError(uint32_t errorCode, const QString& errorText)
{
    return FQuestions.RetryAfterError(errorCode, errorText);
}

void TFileOpThreadStatus::AskAbort()
{
    if (FFinish) {
        close();
        return;
    }
    TKXMessage message;
    message.Text = QStringLiteral("Прервать текущую операцию?");
    message.Type = mtConfirmation;
    message.Caption = QStringLiteral("Korvex");
    message.Buttons = mbYes | mbNo | mbCancel;
    // No is the default button, so pressing Enter lets the run go on.
    message.DefaultButton = mbNo;
    // The worker is looked up after the answer; a Yes while there is none, before Started or after
    // Finished, changes nothing.
    if (Questions().AskMessage(message) == mrYes && FileOperationThread)
        FileOperationThread->Abort = true;
}

void TFileOpThreadStatus::closeEvent(QCloseEvent* event)
{
    if (FFinish) {
        event->accept();
        return;
    }
    // A run in progress is only asked to stop; the window closes when its finish arrives.
    event->ignore();
    AskAbort();
}

// Escape reaches a dialog through reject and not through the close event, so it needs the same
// check.
void TFileOpThreadStatus::reject()
{
    if (FFinish)
        QDialog::reject();
    else
        AskAbort();
}

TFileOpThreadStatus* ProcessFilesWithProgress(const TDBFieldIDList& items, TKXDataBase& dataBase,
                                              const QStringList& destPaths, TMainFileOperationType operation,
                                              bool addCopyToDB, TKXPlayerServices* player, std::function<void()> onFinished)
{
    auto* window = new TFileOpThreadStatus(operation);
    QPointer<TFileOpThreadStatus> guard(window);
    TFileOperatorServices services;
    // Without a player its three callbacks stay unset. With one they hold the bare pointer, so the
    // player must live as long as the operator may call them.
    if (player) {
        services.NowPlayningID = [player] { return player->NowPlayningID(); };
        services.DoHardPause = [player](TDBFieldID id) { player->DoHardPause(id); };
        services.DoHardUnPause = [player] { player->DoHardUnPause(); };
    }
    services.Questions = window;
    services.Owner = window;
    services.OnStarted = [guard](TFileOperationThread* worker) {
        if (guard)
            guard->Started(worker);
    };
    services.OnProgress = [guard](TFileOperationThread* worker, TFOState state) {
        if (guard)
            guard->Progress(worker, state);
    };
    // The window is finished first and onFinished runs after it, even when the window no longer
    // exists.
    services.OnFinished = [guard, onFinished = std::move(onFinished)] {
        if (guard)
            guard->Finished();
        if (onFinished)
            onFinished();
    };
    window->show();
    TKXDBFileOperator::ProcessFiles(items, dataBase, destPaths, operation, addCopyToDB, services);
    return window;
}
