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
constexpr int32_t BytesPerItem = 512;
constexpr uint32_t FirstVersionWithSections = 7;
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
    FDataBase->SetSourceFile(QString());
    try {
        const QString hostName = HostPathOrError(fileName);
        if (hostName.isEmpty())
            throw EKXError(QStringLiteral("Неизвестный диск в пути ") + fileName);
        QByteArray bytes;
        try {
            bytes.reserve(qsizetype(BytesPerItem) * std::max(FDataBase->Count(), 1));
        } catch (const std::bad_alloc&) {
            // The buffer grows as it fills instead.
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (FDataBase->SaveToStream(buffer, fileName) != 0)
            return false;
        WriteSections(*this, buffer);
        if (OnSaveAdditionalData)
            OnSaveAdditionalData(this, buffer);
        buffer.close();
        QString reason;
        switch (ReplaceFileContents(hostName, bytes, CatalogueStreamSignature(), reason)) {
        case TKXReplaceResult::rrDone:
            break;
        case TKXReplaceResult::rrWriteFailed:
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

bool TCustomKXDocument::LoadDataSetFile(const QString& fileName)
{
    FDataBase->SetSourceFile(QString());
    try {
        QFile file(HostPathOrError(fileName));
        if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
            return false;
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return false;
        file.close();
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);

        auto fallBackToDefaults = [&] {
            LoadAdditionalData(QString());
            FDataBase->SetSourceFile(fileName);
            return false;
        };
        uint32_t fileVersion = 0;
        if (FDataBase->LoadFromStream(stream, fileVersion, fileName) != 1)
            return fallBackToDefaults();
        if (fileVersion < FirstVersionWithSections) {
            LoadAdditionalData(QString());
            FDataBase->Notify(kxnLoaded);
            FDataBase->SetSourceFile(fileName);
            return true;
        }

        // A section that does not read is a broken file: the defaults stand in.
        try {
            FFilterList->Clear();
            if (!FFilterList->LoadFromStream(stream, int32_t(fileVersion)))
                return fallBackToDefaults();
            if (FFormatStrList) {
                FFormatStrList->Clear();
                if (!FFormatStrList->LoadFromStream(stream))
                    return fallBackToDefaults();
            } else {
                TKXFormatStrList skipped;
                if (!skipped.LoadFromStream(stream))
                    return fallBackToDefaults();
            }
            QStringList tagFormats, renamePaterns;
            if (!ReadLines(stream, tagFormats) || !ReadLines(stream, renamePaterns))
                return fallBackToDefaults();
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
                return fallBackToDefaults();
        } catch (const EKXError&) {
            return fallBackToDefaults();
        }

        if (!OnLoadAdditionalData)
            return fallBackToDefaults();
        OnLoadAdditionalData(this, stream);
        KeepBackupCopy(fileName);
        FDataBase->Notify(kxnLoaded);
        FDataBase->SetSourceFile(fileName);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
