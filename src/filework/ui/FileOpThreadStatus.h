#pragma once
// TFileOpThreadStatus: the progress window of one run of the catalogue file operator. It shows
// a bar over all files, a bar over the current file and the paths of the current file, asks the
// run's questions (name collisions, retries after a failure) through the question service and,
// on "Отмена" or the close box, asks "Прервать текущую операцию?": Yes stops the run after the
// current transfer is cancelled. The window stays open until the run's finish has arrived and
// the catalogue has taken the results; then it closes and frees itself.
//
// Thread rules: main thread; the worker's reports arrive here while it waits.

#include "filework/KXFileOperationRun.h"
#include "filework/KXFileOpQuestions.h"
#include "items/KXIDLists.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class TKXDataBase;
class TKXPlayerServices;

class TFileOpThreadStatus final : public QDialog, public IKXFileOpQuestions
{
public:
    explicit TFileOpThreadStatus(TMainFileOperationType operation, QWidget* parent = nullptr);

    // The run's worker, nil before it starts and after it has finished.
    TFileOperationThread* FOThread() const { return FileOperationThread; }
    bool Finish() const { return FFinish; }

    // The worker's reports: the bars and the two path lines.
    void Progress(TFileOperationThread* worker, TFOState state);
    void Started(TFileOperationThread* worker) { FileOperationThread = worker; }
    void Finished();

    TColisionAnswer FileNameColision(const QString& existingName, const QString& sourceName) override;
    bool RetryAfterError(uint32_t errorCode, const QString& errorText) override;

    QProgressBar* TotalBar() const { return FTotalBar; }
    QProgressBar* FileBar() const { return FFileBar; }
    QLabel* SourceLine() const { return FSourceLine; }
    QLabel* DestLine() const { return FDestLine; }
    QPushButton* CancelButton() const { return FCancel; }

    // The caption of an operation: "Копирование", "Перемещение", "Переименование".
    static QString OperationCaption(TMainFileOperationType operation);
    // The per-file bar's position (0..1000) for 64-bit byte counts.
    static int FileBarPosition(int64_t transferred, int64_t total);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void AskAbort();

    QProgressBar* FTotalBar;
    QProgressBar* FFileBar;
    QLabel* FSourceLine;
    QLabel* FDestLine;
    QPushButton* FCancel;
    QPointer<TFileOperationThread> FileOperationThread;
    bool FFinish = false;
    TKXFileOpQuestions FQuestions;
};

// Starts a copy, move or rename of catalogue items with a progress window (shown at once):
// destPaths holds one destination per item. The catalogue follows the files that moved, also
// when the run is cancelled. onFinished runs after the catalogue has taken the results.
TFileOpThreadStatus* ProcessFilesWithProgress(const TDBFieldIDList& items, TKXDataBase& dataBase,
                                              const QStringList& destPaths, TMainFileOperationType operation,
                                              bool addCopyToDB, TKXPlayerServices* player = nullptr,
                                              std::function<void()> onFinished = {});
