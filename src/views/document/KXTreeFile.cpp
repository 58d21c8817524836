// The tree file ".kxt": tree pages and filters on their own.
//
//   offset  size  content
//   0       10    the first 10 bytes of "KXTreeFile" in UTF-16LE ("KXTre"), no length
//   10      4     int32 stream version (12 when written here)
//   14      ...   tree-page section, then filter section (as in the catalogue file)

#include "views/document/KXDataSet.h"
#include "views/document/KXFileReplace.h"

#include "browse/KXFilterList.h"
#include "browse/KXTreePages.h"
#include "platform/FileOps.h"
#include "util/KXError.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

namespace {

// Returns a copy of the bytes, so the result does not depend on the local string. Saving,
// recognising our temporary file and loading share this one value.
QByteArray TreeFileSignature()
{
    const QString name = QStringLiteral("KXTreeFile");
    return QByteArray(reinterpret_cast<const char*>(name.utf16()), 10);
}

} // namespace

// Builds the whole file in memory first, so a section that fails to save throws before the disk is
// touched. Failures are thrown; the result is never false.
bool TCustomKXDocument::SaveTreeFile(const QString& fileName)
{
    QByteArray bytes = TreeFileSignature();
    char version[4];
    qToLittleEndian<int32_t>(KXCurrentStreamVersion, version);
    bytes.append(version, 4);
    QBuffer buffer(&bytes);
    // Append continues after the 14 bytes already there; without it the sections would overwrite
    // the signature and version.
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    if (!FTreePagesList->SaveToStream(buffer) || !FFilterList->SaveToStream(buffer))
        throw EKXError(QStringLiteral("Ошибка записи файла дерева ") + fileName);
    buffer.close();
    const QString hostName = HostPathOrError(fileName);
    QString reason;
    if (hostName.isEmpty()
        || ReplaceFileContents(hostName, bytes, TreeFileSignature(), reason) != TKXReplaceResult::rrDone)
        throw EKXError(QStringLiteral("Ошибка записи в файл ") + fileName
                       + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
    return true;
}

bool TCustomKXDocument::LoadTreeFile(const QString& fileName)
{
    QFile file(HostPathOrError(fileName));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    // A file shorter than the signature fails here too, as read then returns fewer bytes.
    if (stream.read(10) != TreeFileSignature())
        return false;
    const QByteArray rawVersion = stream.read(4);
    if (rawVersion.size() != 4)
        return false;
    // The sections are read by the version the file names, not by the current one.
    const int32_t version = qFromLittleEndian<int32_t>(rawVersion.constData());
    // Both sections go into local lists, so a file whose filters are damaged leaves the document's
    // tree pages as they were too.
    TKXTreePagesList pages;
    TFilterList filters;
    try {
        if (!pages.LoadFromStream(stream, version) || !filters.LoadFromStream(stream, version))
            return false;
    } catch (const EKXError&) {
        return false;
    }
    FTreePagesList->Assign(pages);
    FFilterList->Assign(filters);
    return true;
}
