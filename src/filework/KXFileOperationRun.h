#pragma once
// Starting a file operation: creates the worker (KXFileOperationWorker.h), wires its events to
// the caller's three notifications and to a question service, and resumes it. The progress
// window builds on this and implements the questions with its dialogs; tests answer them
// directly. Without questions of its own a run asks through the question service
// (KXFileOpQuestions.h).
//
// Thread rules: call on the main thread; every notification and question comes there, while
// the worker waits.

#include "filework/KXFileOperationWorker.h"

#include <functional>

// The answer to a name collision. NewName (for crRename) is the full destination path to
// try instead; ToAll with crReplace or crSkip answers every later collision of the run too.
struct TColisionAnswer
{
    TColisionAction Action = crSkip;
    QString NewName;
    bool ToAll = false;
};

class IKXFileOpQuestions
{
public:
    virtual ~IKXFileOpQuestions() = default;
    // existingName: the destination that exists; sourceName: the file that would replace it.
    virtual TColisionAnswer FileNameColision(const QString& existingName, const QString& sourceName) = 0;
    // True to try the failed file again; errorText is the system's message for errorCode.
    virtual bool RetryAfterError(uint32_t errorCode, const QString& errorText) = 0;
};

struct TFileOperationRunEvents
{
    using TNotify = std::function<void(TFileOperationThread* worker)>;
    TNotify OnFinish;           // the run has ended; the worker's log and moved files are final
    TNotify OnFileProcessed;    // one file is done (fosFileProcFinish)
    TNotify OnGetExistFileName; // a file begins (fosGetExistFileName)
    TFileOperationThread::TOnFOProgress OnProgress; // every report, for bars and path lines
};

// Creates and resumes the worker; it frees itself after its finish report. owner: the object
// whose thread runs the events (nullptr: the application object).
TFileOperationThread* StartFileOperationRun(TMainFileOperationType operation, const TFOFileList& fileList,
                                            const QStringList& newFileNames, void* data,
                                            TFileOperationRunEvents events, IKXFileOpQuestions* questions,
                                            QObject* owner = nullptr);
