/*
 * Fills a document's tree pages, filters, format strings, tag formats, column sets and rename
 * patterns from resources built into the program, and exports the lists it currently holds to a
 * folder. The loaders that parse a binary section read the resource into memory and hand it to the
 * list's own stream reader; the line lists come through ReadLinesResource. An unreadable resource
 * raises EKXError. LoadAdditionalData runs the loaders in a fixed order and swallows what they
 * throw, while SaveAdditionalData lets its errors reach the caller.
 */
#include "views/document/KXDefaultSections.h"

#include "views/document/KXDataSet.h"
#include "templates/KXTemplateList.h"

#include "browse/KXColumnSets.h"
#include "browse/KXDefaultLists.h"
#include "browse/KXFilterList.h"
#include "browse/KXTreePages.h"
#include "platform/FileOps.h"
#include "platform/SpecialFolders.h"
#include "templates/KXTemplateList.h"
#include "util/BroxStreamUtils.h"
#include "util/KXError.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

// Stays outside the unnamed namespace below: Q_INIT_RESOURCE declares an external function, which
// would be looked up inside an enclosing namespace.
static void InitDefaultSectionResources()
{
    // The resources live in a static library: make sure the linker keeps them.
    Q_INIT_RESOURCE(KXDefaultSections);
}

QByteArray DefaultTemplateResource(const char* name)
{
    // The comma expression registers the resources while the static is initialised, so it runs
    // once, on the first call and before a ":/korvex/" path is opened.
    static const bool registered = (InitDefaultSectionResources(), true);
    (void)registered;
    QFile file(QStringLiteral(":/korvex/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        throw EKXError(QStringLiteral("Нет встроенного ресурса ") + QLatin1String(name));
    return file.readAll();
}

QString DefaultExportFolder()
{
    return SpecialFolderHostPath(TSpecialFolder::sfLocalAppData) + QStringLiteral("/korvex/config");
}

namespace {

QStringList ReadLinesResource(const char* name)
{
    QByteArray bytes = DefaultTemplateResource(name);
    // QBuffer works on the array it points to, so bytes must outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QString text;
    // The value returned must match the size of the resource: its one string has to account for
    // all of it.
    if (ReadStreamString(text, buffer) != bytes.size())
        throw EKXError(QStringLiteral("Повреждён встроенный ресурс ") + QLatin1String(name));
    return TextLines(text);
}

void ReadResourceFile(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EKXError(QStringLiteral("Нет встроенного ресурса ") + path);
    bytes = file.readAll();
}

// Creates the file anew with what write puts into it.
template <typename Writer>
void WriteExportFile(const QString& path, Writer write)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EKXError(QStringLiteral("Не удалось создать файл ") + path);
    write(file);
    // QFile buffers its writes, so a full disk may show only here; left to the destructor, the
    // failure would go unnoticed.
    if (!file.flush())
        throw EKXError(QStringLiteral("Ошибка записи в файл ") + path);
}

} // namespace

void TCustomKXDocument::LoadDefTreePagesList()
{
    if (!LoadDefaultTreePages(*FTreePagesList))
        throw EKXError(QStringLiteral("Повреждён встроенный ресурс TREELIST"));
}

void TCustomKXDocument::LoadDefFilterList()
{
    FFilterList->Clear();
    if (!LoadDefaultFilters(*FFilterList))
        throw EKXError(QStringLiteral("Повреждён встроенный ресурс FILTERS"));
}

void TCustomKXDocument::LoadDefFormatStrList()
{
    // Returns before the resource is touched, so a document without this list needs no LISTPAT.
    if (FFormatStrList == nullptr)
        return;
    QByteArray bytes = DefaultTemplateResource("LISTPAT");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The old entries go before the read, so a throw below does not bring them back.
    FFormatStrList->Clear();
    if (!FFormatStrList->LoadFromStream(buffer))
        throw EKXError(QStringLiteral("Повреждён встроенный ресурс LISTPAT"));
}

void TCustomKXDocument::LoadDefTagFormatList()
{
    *FTagFormatList = ReadLinesResource("TAGPAT");
}

void TCustomKXDocument::LoadDefColSetList()
{
    if (FColSetList == nullptr)
        return;
    QByteArray bytes;
    ReadResourceFile(DefaultListResource("DEFCOLSET"), bytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    FColSetList->Clear();
    FColSetList->ReadFromStream(buffer);
}

void TCustomKXDocument::LoadDefRenamePat()
{
    *FRenamePaterns = ReadLinesResource("RENAMEPAT");
}

// The path argument is ignored, as the defaults come from the resources alone.
void TCustomKXDocument::LoadAdditionalData(const QString&)
{
    // A default that does not read leaves the ones after it as they were.
    try {
        LoadDefTreePagesList();
        LoadDefFilterList();
        // If this one throws, the tree pages and filters are already the defaults, while the tag
        // formats, column sets and rename patterns keep what they held.
        LoadDefFormatStrList();
        LoadDefTagFormatList();
        LoadDefColSetList();
        LoadDefRenamePat();
    } catch (...) {
    }
}

void TCustomKXDocument::SaveAdditionalData(const QString& rootDir)
{
    const QString folder = rootDir.isEmpty() ? DefaultExportFolder() : HostPathOrError(rootDir);
    // A path that converts to nothing is reported as the caller gave it, since folder is then
    // empty. The files are written one after another, so an error leaves the earlier ones in
    // place.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw EKXError(QStringLiteral("Не удалось создать папку ") + (folder.isEmpty() ? rootDir : folder));
    const QDir dir(folder);
    if (!FTreePagesList->SaveToFile(dir.filePath(QStringLiteral("treelist.bin"))))
        throw EKXError(QStringLiteral("Ошибка записи в файл ") + dir.filePath(QStringLiteral("treelist.bin")));
    if (!FFilterList->SaveToFile(dir.filePath(QStringLiteral("filters.bin"))))
        throw EKXError(QStringLiteral("Ошибка записи в файл ") + dir.filePath(QStringLiteral("filters.bin")));
    WriteExportFile(dir.filePath(QStringLiteral("listpat.txt")), [this](QIODevice& file) {
        // A document without the list still gets the file, written from an empty list.
        TKXFormatStrList empty;
        (FFormatStrList ? *FFormatStrList : empty).SaveToStream(file);
    });
    WriteExportFile(dir.filePath(QStringLiteral("tagpat.txt")),
                    [this](QIODevice& file) { WriteStreamString(ListText(*FTagFormatList), file); });
    WriteExportFile(dir.filePath(QStringLiteral("RenamePat.txt")),
                    [this](QIODevice& file) { WriteStreamString(ListText(*FRenamePaterns), file); });
    WriteExportFile(dir.filePath(QStringLiteral("DefColSet.bin")), [this](QIODevice& file) {
        TKXColSetList empty;
        (FColSetList ? *FColSetList : empty).WriteToStream(file);
    });
}
