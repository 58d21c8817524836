/*
 * Saves a document to a catalogue file and loads it back, working on the whole file in memory.
 * Saving serialises the catalogue, its sections and the owner's block into a buffer, and only a
 * complete buffer is handed over to replace the file on disk. Loading parses the bytes into a
 * throwaway document first and fills the real one only if that succeeds. Both detach the catalogue
 * from its source file before they start and attach it again at the end. Writer and reader must
 * keep the same section order.
 */
#include "views/document/KXCatalogueFile.h"

#include "views/document/KXDataSet.h"
#include "views/document/KXFileReplace.h"
#include "templates/KXTemplateList.h"

#include "browse/KXColumnSets.h"
#include "browse/KXFilterList.h"
#include "browse/KXTreePages.h"
#include "catalogue/KXDataBase.h"
#include "catalogue/KXDataBaseStream.h"
#include "catalogue/KXNotifications.h"
#include "platform/FileOps.h"
#include "templates/KXTemplateList.h"
#include "util/BroxStreamUtils.h"
#include "util/KXError.h"
#include "util/KXQuestions.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <new>

const char16_t* const KXSaveFailedCaption = u"Сохранение файла базы данных";

namespace {

constexpr QByteArrayView FavFoldersTag("FavFolders");
// An estimate used only to reserve memory: 1000 items reserve 512000 bytes.
constexpr int32_t BytesPerItem = 512;
// Files below version 7 end after the catalogue stream for the reader, which then calls
// LoadAdditionalData instead of reading sections.
constexpr uint32_t FirstVersionWithSections = 7;
// Version 7 and 8 files do hold a column set section. It is read to move past it, and
// LoadDefColSetList is called afterwards.
constexpr uint32_t FirstVersionWithOwnColumnSets = 9;

QString ExceptionText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// The sections that follow the catalogue stream, 2 to 8.
void WriteSections(const TCustomKXDocument& document, QIODevice& stream)
{
    if (!document.FilterList()->SaveToStream(stream))
        throw EKXError(QStringLiteral("Ошибка записи фильтров"));
    // A document without templates still writes a section, from an empty list, because the reader
    // expects one at this place. The same goes for column sets below.
    TKXFormatStrList noTemplates;
    if (!(document.FormatStrList() ? static_cast<TKXFormatStrList&>(*document.FormatStrList()) : noTemplates)
             .SaveToStream(stream))
        throw EKXError(QStringLiteral("Ошибка записи шаблонов"));
    WriteStreamString(ListText(document.TagFormats()), stream);
    WriteStreamString(ListText(document.RenamePaterns()), stream);
    TKXColSetList noColumnSets;
    (document.ColSetList() ? *document.ColSetList() : noColumnSets).WriteToStream(stream);
    WriteTaggedString(ListText(document.FavFolders()), stream, FavFoldersTag);
    if (!document.TreePagesList().SaveToStream(stream))
        throw EKXError(QStringLiteral("Ошибка записи страниц дерева"));
}

// Needs at least four bytes left in the stream and a result of at least 4 from the read. Otherwise
// it returns false and leaves the lines as they were.
bool ReadLines(QIODevice& stream, QStringList& lines)
{
    QString text;
    const int32_t before = int32_t(stream.bytesAvailable());
    const int32_t read = ReadStreamString(text, stream);
    if (before < 4 || read < 4)
        return false;
    lines = TextLines(text);
    return true;
}

void KeepBackupCopy(const QString& fileName)
{
    if (!OptUseBackupFiles)
        return;
    // Through a temporary file, so a cut copy never replaces a good backup.
    CopyFileWithProgress(fileName, BackupFileNameOf(fileName), TCopyMode::cmOverwrite);
}

void WarnSaveFailed(const QString& fileName, const QString& reason)
{
    TKXMessage message;
    message.Text = QStringLiteral("Ошибка записи в файл\r\n") + fileName
        + (reason.isEmpty() ? QString() : QStringLiteral("\r\n") + reason);
    message.Type = mtWarning;
    message.Caption = QString::fromUtf16(KXSaveFailedCaption);
    Questions().AskMessage(message);
}

} // namespace

// Replaces the last extension or adds one: "music.dkb" and "music" both give "music.dkbbak", and
// "a.b.dkb" gives "a.b.dkbbak".
QString BackupFileNameOf(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    if (suffix.isEmpty())
        return fileName + QStringLiteral(".dkbbak");
    return fileName.left(fileName.size() - suffix.size()) + QStringLiteral("dkbbak");
}

bool TCustomKXDocument::SaveDataSetFile(const QString& fileName)
{
    LastSaveFileExeption.clear();
    // Detached before anything is written, because SaveToStream records new item positions that do
    // not match the old file. Only a successful save attaches a file again.
    FDataBase->SetSourceFile(QString());
    try {
        const QString hostName = HostPathOrError(fileName);
        if (hostName.isEmpty())
            throw EKXError(QStringLiteral("Неизвестный диск в пути ") + fileName);
        QByteArray bytes;
        try {
            // Reserving spares repeated reallocation as the buffer grows. The product is computed
            // as qsizetype because 5 million items already come to 2.56 billion bytes, more than a
            // 32-bit int holds.
            bytes.reserve(qsizetype(BytesPerItem) * std::max(FDataBase->Count(), 1));
        } catch (const std::bad_alloc&) {
            // The buffer grows as it fills instead.
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (FDataBase->SaveToStream(buffer, fileName) != 0)
            return false;
        WriteSections(*this, buffer);
        // The owner's block comes after the last section, where loading looks for it through
        // FOwnerBlockAt.
        if (OnSaveAdditionalData)
            OnSaveAdditionalData(this, buffer);
        buffer.close();
        QString reason;
        switch (ReplaceFileContents(hostName, bytes, CatalogueStreamSignature(), reason)) {
        case TKXReplaceResult::rrDone:
            break;
        case TKXReplaceResult::rrWriteFailed:
            // The catalogue was serialised but the result did not reach the disk, so it has to
            // count as unsaved again.
            FDataBase->MarkChanged();
            LastSaveFileExeption = reason;
            return false;
        case TKXReplaceResult::rrRenameFailed:
            // The old file stands: the positions just recorded are not its, so it is not
            // reopened for in-place writes.
            FDataBase->MarkChanged();
            LastSaveFileExeption = reason;
            WarnSaveFailed(fileName, reason);
            return false;
        }
        FDataBase->SetSourceFile(fileName);
        return true;
    } catch (const std::exception& error) {
        FDataBase->MarkChanged();
        LastSaveFileExeption = ExceptionText(error);
        return false;
    }
}

namespace {

// The parts of a document that a catalogue file fills, without views or plug-ins: a file is
// read into one of these first, so that a file that does not read leaves the open catalogue
// as it was.
class TTrialDocument : public TCustomKXDocument
{
public:
    // The inherited pointers are aimed at this object's own members, so that ReadCatalogueBytes
    // runs the same code on a trial as on a real document. It dereferences several of them
    // unchecked.
    TTrialDocument()
    {
        FDataBase = &Base;
        FTreePagesList = &Pages;
        FFilterList = &Filters;
        FFormatStrList = &Templates;
        FColSetList = &ColumnSets;
        FTagFormatList = &TagFormatLines;
        FRenamePaterns = &RenameLines;
        FFavFolders = &Folders;
    }

private:
    TKXDataBase Base;
    TKXTreePagesList Pages;
    TFilterList Filters;
    TDSFormatStrList Templates;
    TKXColSetList ColumnSets;
    QStringList TagFormatLines, RenameLines, Folders;
};

} // namespace

// Sections 1 to 8 into the document; false when the file is not a whole catalogue file. What
// a failed read leaves in the document is undefined.
bool TCustomKXDocument::ReadCatalogueBytes(QByteArray& bytes, const QString& fileName, uint32_t& fileVersion)
{
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    fileVersion = 0;
    if (FDataBase->LoadFromStream(stream, fileVersion, fileName) != 1)
        return false;
    // Returning here leaves FOwnerBlockAt unset, which is why the caller resets it to -1
    // beforehand.
    if (fileVersion < FirstVersionWithSections) {
        LoadAdditionalData(QString());
        return true;
    }
    try {
        FFilterList->Clear();
        if (!FFilterList->LoadFromStream(stream, int32_t(fileVersion)))
            return false;
        if (FFormatStrList) {
            FFormatStrList->Clear();
            if (!FFormatStrList->LoadFromStream(stream))
                return false;
        } else {
            // The section has to be consumed even when the document keeps no templates, or the
            // next read would start in the middle of it.
            TKXFormatStrList skipped;
            if (!skipped.LoadFromStream(stream))
                return false;
        }
        // Both texts are read into locals first, so neither list of the document changes if the
        // second read fails.
        QStringList tagFormats, renamePaterns;
        if (!ReadLines(stream, tagFormats) || !ReadLines(stream, renamePaterns))
            return false;
        *FTagFormatList = tagFormats;
        TKXColSetList readColumnSets;
        TKXColSetList& columnSets = FColSetList ? *FColSetList : readColumnSets;
        columnSets.Clear();
        columnSets.ReadFromStream(stream);
        if (fileVersion < FirstVersionWithOwnColumnSets)
            LoadDefColSetList();
        *FRenamePaterns = renamePaterns;
        QString favFolders;
        ReadTaggedString(favFolders, stream, FavFoldersTag);
        SetFavFolders(TextLines(favFolders));
        if (!FTreePagesList->LoadFromStream(stream, int32_t(fileVersion)))
            return false;
    } catch (const EKXError&) {
        return false;
    }
    // The stream now stands just past the tree pages. The position is kept because this buffer is
    // gone by the time the owner's block is read.
    FOwnerBlockAt = stream.pos();
    return true;
}

bool TCustomKXDocument::LoadDataSetFile(const QString& fileName)
{
    try {
        QFile file(HostPathOrError(fileName));
        if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
            return false;
        QByteArray bytes = file.readAll();
        // readAll returns whatever it got before an error, so a partial read can be told from a
        // short file only by this check.
        if (file.error() != QFileDevice::NoError)
            return false;
        file.close();

        uint32_t fileVersion = 0;
        {
            // The inner scope frees the trial catalogue before the real one is filled, so the two
            // are not held in memory together.
            TTrialDocument trial;
            if (!trial.ReadCatalogueBytes(bytes, fileName, fileVersion))
                return false;
        }

        // The trial succeeded, so the open catalogue may now be replaced. It is detached first
        // because its old file has nothing to do with the items about to be loaded.
        FDataBase->SetSourceFile(QString());
        FOwnerBlockAt = -1;
        if (!ReadCatalogueBytes(bytes, fileName, fileVersion)) {
            // The same bytes read a moment ago; should they not now, the defaults stand in.
            LoadAdditionalData(QString());
            FDataBase->SetSourceFile(fileName);
            return false;
        }
        if (fileVersion >= FirstVersionWithSections) {
            // A document without an owner simply has no owner's block to read.
            if (OnLoadAdditionalData && FOwnerBlockAt >= 0) {
                // A second buffer over the same bytes, moved to the position noted after the last
                // section.
                QBuffer stream(&bytes);
                stream.open(QIODevice::ReadOnly);
                stream.seek(FOwnerBlockAt);
                OnLoadAdditionalData(this, stream);
            }
            // Taken only once the file has been read successfully, so an unreadable file does not
            // overwrite the backup, and before the catalogue is attached for in-place writes.
            KeepBackupCopy(fileName);
        }
        // Sent after the sections and the owner's block are in, so that receivers find the
        // document complete.
        FDataBase->Notify(kxnLoaded);
        FDataBase->SetSourceFile(fileName);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
