// The catalogue file's sections on arbitrary bytes behind an empty catalogue stream; the first
// byte picks the stored version: 12, or a newer number, which the catalogue reads as 12 and
// the sections get as stored. A load either succeeds, and the document then saves, loads and
// saves again to the same bytes, or fails, and the built-in defaults then stand in for every
// section. Either way the file stays as it was, and the backup copy follows only a good load.
// Run with -malloc_limit_mb to catch counts that allocate beyond the input.
#include "DocumentFuzzSupport.h"

#include "catalogue/KXDataBase.h"
#include "catalogue/KXDataBaseStream.h"
#include "views/document/KXCatalogueFile.h"

#include <QBuffer>
#include <QFileInfo>

#include <cstdint>

namespace {

QByteArray CatalogueStreamOf(TKXDataBase& db, const QString& fileName)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Check(db.SaveToStream(buffer, fileName) == 0);
    return buffer.data();
}

// The empty catalogue's stream with the stored version replaced.
QByteArray CatalogueStreamAt(uint32_t version, const QString& fileName)
{
    static const QByteArray stream = [&] {
        TKXDataBase empty;
        return CatalogueStreamOf(empty, fileName);
    }();
    static const qsizetype versionAt = [] {
        const QByteArray header("\x21\0\0\0\x0c\0\0\0", 8); // HeaderSize 33, Version 12
        const qsizetype at = stream.indexOf(header, CatalogueStreamSignature().size());
        Check(at > 0);
        return at + 4;
    }();
    QByteArray bytes = stream;
    for (int i = 0; i < 4; ++i)
        bytes[versionAt + i] = char(version >> (8 * i));
    return bytes;
}

// What the document writes after its catalogue stream.
QByteArray SectionBytes(TCustomKXDocument& document, const QString& fileName)
{
    Check(document.SaveDataSetFile(fileName));
    return FileBytes(fileName).mid(CatalogueStreamOf(document.DataBase(), fileName).size());
}

std::unique_ptr<TKXDataSet> LoadingDocument()
{
    auto document = NewFuzzDocument();
    document->OnLoadAdditionalData = [](TCustomKXDocument*, QIODevice& stream) { stream.readAll(); };
    return document;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const uint32_t versions[] = {12, 12, 12, 13, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    const QString fileName = ScratchFile("catalogue.dkb");
    const QString saved = ScratchFile("saved.dkb");
    const QByteArray bytes = CatalogueStreamAt(versions[data[0] % std::size(versions)], fileName)
        + QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    WriteBytes(fileName, bytes);
    QFile::remove(BackupFileNameOf(fileName));

    OptUseBackupFiles = true;
    auto document = LoadingDocument();
    const bool loaded = document->LoadDataSetFile(fileName);
    OptUseBackupFiles = false;
    Check(FileBytes(fileName) == bytes);
    Check(loaded == QFileInfo::exists(BackupFileNameOf(fileName)));
    if (loaded) {
        Check(FileBytes(BackupFileNameOf(fileName)) == bytes);
        const QByteArray first = SectionBytes(*document, saved);
        auto again = LoadingDocument();
        Check(again->LoadDataSetFile(saved));
        Check(SectionBytes(*again, saved) == first);
        return 0;
    }
    // The favourite folders have no default: they are left out of the comparison.
    static const QByteArray defaults = [&] {
        auto fresh = NewFuzzDocument();
        fresh->LoadAdditionalData(QString());
        return SectionBytes(*fresh, saved);
    }();
    document->SetFavFolders({});
    Check(SectionBytes(*document, saved) == defaults);
    return 0;
}
