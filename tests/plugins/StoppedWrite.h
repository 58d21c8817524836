#pragma once
// A tag write stopped before each of its changes to disk in turn: each stop runs in a child
// process (WriteSteps.h ends it with exit code 77), and whatever the stop, the file is the old
// one or the new one whole, never a mix.

#include "PlexorTestFiles.h"
#include "WriteSteps.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs Write in a child that stops before its Step-th change to disk; the child's exit code
// (77 when it was stopped, 0 or 1 when the write ran to its end).
inline int RunStoppedWrite(const std::function<bool()>& Write, int Step)
{
    const pid_t child = fork();
    if (child == 0) {
        WriteSteps::StopBeforeStep(Step);
        _exit(Write() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes Old under FileName once to learn the new file, then again stopped before step 1, 2,
// ... until a write runs to its end (at most MaxSteps). Returns the new file, for the
// caller's own checks of it; empty when the first write failed or changed nothing.
inline QByteArray ExpectEveryStopLeavesOldOrNew(TTestFolder& Folder, const QString& FileName, const QByteArray& Old,
                                                const std::function<bool(const QByteArray& Name)>& Write,
                                                const char* What, int MaxSteps)
{
    const QByteArray expectedName = Folder.Write(QStringLiteral("expected-") + FileName, Old);
    if (!Write(expectedName)) {
        ADD_FAILURE() << What << ": the write failed";
        return {};
    }
    const QByteArray newFile = TTestFolder::Contents(expectedName);
    if (newFile == Old) {
        ADD_FAILURE() << What << ": the write changed nothing";
        return {};
    }
    bool finished = false;
    for (int step = 1; step <= MaxSteps && !finished; ++step) {
        const QByteArray name = Folder.Write(FileName, Old);
        const int code = RunStoppedWrite([&] { return Write(name); }, step);
        const QByteArray now = TTestFolder::Contents(name);
        EXPECT_TRUE(now == Old || now == newFile) << What << ", stopped before step " << step;
        finished = code == 0;
        EXPECT_TRUE(finished || code == 77) << What << ", exit code " << code;
        if (finished)
            EXPECT_EQ(now, newFile) << What;
        QFile::remove(Folder.Path(FileName + QLatin1Char('~')));
    }
    EXPECT_TRUE(finished) << What;
    return newFile;
}
