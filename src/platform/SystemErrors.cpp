/*
 * Translates host errno values into Windows error codes, gives the Russian text for a code, and
 * remembers one code for each thread. A failing call typically maps errno, stores the result with
 * SetLastSystemError and returns false; its caller then reads the code on the same thread and may
 * ask for the message. Reading the code does not clear it.
 */
#include "platform/SystemErrors.h"

#include <cerrno>

namespace {

// Each thread starts with success and sees only the codes it stored itself, so no lock is needed.
// A code set on a worker thread has to be handed over explicitly if another thread is to report
// it.
thread_local uint32_t LastError = errSuccess;

} // namespace

// The texts are fixed here, so they do not depend on the host's locale. A caller that shows the
// result has to handle the empty string, for instance by showing the number alone.
QString SystemErrorMessage(uint32_t code)
{
    switch (code) {
    case errSuccess: return QStringLiteral("Операция успешно завершена.");
    // This code has no name in the enumeration, hence the bare number.
    case 1: return QStringLiteral("Неверная функция.");
    case errFileNotFound: return QStringLiteral("Не удается найти указанный файл.");
    case errPathNotFound: return QStringLiteral("Системе не удается найти указанный путь.");
    case errTooManyOpenFiles: return QStringLiteral("Системе не удается открыть файл.");
    case errAccessDenied: return QStringLiteral("Отказано в доступе.");
    case errNotEnoughMemory: return QStringLiteral("Недостаточно памяти для обработки команды.");
    case errInvalidDrive: return QStringLiteral("Системе не удается найти указанный диск.");
    case errNotSameDevice: return QStringLiteral("Система не может переместить файл на другой диск.");
    case errWriteProtect: return QStringLiteral("Носитель защищен от записи.");
    case errNotReady: return QStringLiteral("Устройство не готово.");
    case errGenFailure: return QStringLiteral("Присоединенное к системе устройство не работает.");
    case errSharingViolation:
        return QStringLiteral("Процесс не может получить доступ к файлу, так как этот файл занят другим процессом.");
    case errNotSupported: return QStringLiteral("Такой запрос не поддерживается.");
    case errBadNetPath: return QStringLiteral("Не найден сетевой путь.");
    case errFileExists: return QStringLiteral("Файл существует.");
    case errInvalidParameter: return QStringLiteral("Параметр задан неверно.");
    case errDiskFull: return QStringLiteral("Недостаточно места на диске.");
    case errInvalidName:
        return QStringLiteral("Синтаксическая ошибка в имени файла, имени папки или метке тома.");
    case errDirNotEmpty: return QStringLiteral("Папка не пуста.");
    case errAlreadyExists: return QStringLiteral("Невозможно создать файл, так как он уже существует.");
    case errFileNameTooLong: return QStringLiteral("Имя файла или его расширение имеет недопустимую длину.");
    case errDirectory: return QStringLiteral("Неверно задано имя папки.");
    case errIoDevice: return QStringLiteral("Запрос не был выполнен из-за ошибки ввода/вывода на устройстве.");
    case errCancelled: return QStringLiteral("Операция была отменена пользователем.");
    case errRequestAborted: return QStringLiteral("Запрос был прерван.");
    default: return QString();
    }
}

// Several errno values share one code, so the mapping cannot be reversed. Pass a saved errno if
// other calls come between the failure and this one, as they may overwrite it.
uint32_t SystemErrorFromErrno(int error)
{
    switch (error) {
    case 0: return errSuccess;
    // A missing folder on the way to a file also gives ENOENT on the host, so it is reported as
    // code 2. Code 3 comes only from ENOTDIR, where a part of the path is not a folder.
    case ENOENT: return errFileNotFound;
    case EACCES:
    case EPERM:
    // The host gives EISDIR when a folder is opened for writing as if it were a file; Windows
    // answers access denied there.
    case EISDIR: return errAccessDenied;
    // Gives 80, not 183 (errAlreadyExists), which this mapping does not produce.
    case EEXIST: return errFileExists;
    case ENOSPC:
    // A used-up quota is reported like a full disk, since in both cases no more can be written.
    case EDQUOT: return errDiskFull;
    case EROFS: return errWriteProtect;
    case EXDEV: return errNotSameDevice;
    case ENOTEMPTY: return errDirNotEmpty;
    case ENAMETOOLONG: return errFileNameTooLong;
    case EBUSY:
    case ETXTBSY: return errSharingViolation;
    case EIO: return errIoDevice;
    case EINVAL: return errInvalidParameter;
    case ENOTDIR: return errPathNotFound;
    case EMFILE:
    case ENFILE: return errTooManyOpenFiles;
    case ENOMEM: return errNotEnoughMemory;
    // EOPNOTSUPP has the same value on Linux, so it is covered here; a case of its own would be a
    // duplicate label.
    case ENOTSUP: return errNotSupported;
    case EILSEQ: return errInvalidName;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return errNotReady;
    case EHOSTUNREACH:
    case EHOSTDOWN:
    case ENETUNREACH: return errBadNetPath;
    case ECANCELED: return errRequestAborted;
    // Unlisted errors become a general failure, so a nonzero errno is not turned into success.
    default: return errGenFailure;
    }
}

uint32_t LastSystemError()
{
    return LastError;
}

void SetLastSystemError(uint32_t code)
{
    LastError = code;
}
