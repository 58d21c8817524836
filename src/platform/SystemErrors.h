#pragma once
// System error codes in the numbering of Windows, which the callers store, compare and show
// ("2: Не удается найти указанный файл."). Host errors (errno) are mapped onto them. The file
// and shell calls of this layer that return a Boolean leave their code in the calling
// thread's last error, as Windows does.
//
// Any thread; the last error is per thread.

#include <QString>

#include <cstdint>

enum : uint32_t {
    errSuccess = 0,
    errFileNotFound = 2,
    errPathNotFound = 3,
    errTooManyOpenFiles = 4,
    errAccessDenied = 5,
    errNotEnoughMemory = 8,
    errInvalidDrive = 15,
    errNotSameDevice = 17,
    errWriteProtect = 19,
    errNotReady = 21,
    errGenFailure = 31,
    errSharingViolation = 32,
    errNotSupported = 50,
    errBadNetPath = 53,
    errFileExists = 80,
    errInvalidParameter = 87,
    errDiskFull = 112,
    errInvalidName = 123,
    errDirNotEmpty = 145,
    errAlreadyExists = 183,
    errFileNameTooLong = 206,
    errDirectory = 267,
    errIoDevice = 1117,
    errCancelled = 1223,
    errRequestAborted = 1235,
};

// The system's message for a code, in Russian; empty for a code it has no text for.
QString SystemErrorMessage(uint32_t code);

uint32_t SystemErrorFromErrno(int error);

uint32_t LastSystemError();
void SetLastSystemError(uint32_t code);
