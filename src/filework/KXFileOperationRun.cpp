/*
 * Creates the worker of a file operation and adapts the caller's notifications and questions to
 * the callbacks it takes. The worker has them run on the thread of the owner or the application
 * and waits for their return, so an answer is written straight into its fields and read when it
 * goes on.
 */
#include "filework/KXFileOperationRun.h"

#include "filework/KXFileOpQuestions.h"

#include "util/BroxShellUtils.h"

namespace {

void AnswerColision(TFileOperationThread* worker, IKXFileOpQuestions& questions)
{
    const TColisionAnswer answer =
        questions.FileNameColision(worker->DestFileName(), worker->FileName(worker->CurrentFileNumber()));
    if (answer.Action == crReplace && answer.ToAll)
        worker->ReplaceAll = true;
    if (answer.Action == crSkip && answer.ToAll)
        worker->SkipAll = true;
    // The worker tests this destination for a collision again, so a taken name brings the next
    // question.
    if (answer.Action == crRename)
        worker->SetDestFileName(answer.NewName);
    worker->ColisionAction = answer.Action;
}

} // namespace

TFileOperationThread* StartFileOperationRun(TMainFileOperationType operation, const TFOFileList& fileList,
                                            const QStringList& newFileNames, void* data,
                                            TFileOperationRunEvents events, IKXFileOpQuestions* questions,
                                            QObject* owner)
{
    auto onProgress = [events](TFileOperationThread* worker, TFOState state) {
        if (events.OnProgress)
            events.OnProgress(worker, state);
        // The start report comes before any work on the file: a handler that sets SkipCurrentFile
        // there makes the worker pass it over, with no finish report.
        if (state == fosFileProcFinish && events.OnFileProcessed)
            events.OnFileProcessed(worker);
        else if (state == fosGetExistFileName && events.OnGetExistFileName)
            events.OnGetExistFileName(worker);
    };
    auto onFinish = [onFinish = events.OnFinish](TFileOperationThread* worker, const TFOFileList&) {
        if (onFinish)
            onFinish(worker);
    };
    // Static because the callbacks below keep a bare pointer: a questions object, the caller's
    // included, must outlive the run.
    static TKXFileOpQuestions askingQuestions;
    if (questions == nullptr)
        questions = &askingQuestions;
    // With this callback set, the worker starts with SkipAll off.
    TFileOperationThread::TOnFileNameColision onColision = [questions](TFileOperationThread* worker) {
        AnswerColision(worker, *questions);
    };
    TFileOperationThread::TFOpOnError onError = [questions](TFileOperationThread*, uint32_t code, bool& needRepeat) {
        needRepeat = questions->RetryAfterError(code, SystemErrorText(code));
    };
    auto* worker = new TFileOperationThread(fileList, operation, newFileNames, owner, data, std::move(onFinish),
                                            std::move(onProgress), std::move(onColision), std::move(onError));
    worker->Resume();
    return worker;
}
