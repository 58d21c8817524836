// The catalogue stream reader on arbitrary bytes behind the signature. A load either succeeds,
// and the catalogue then saves and loads again to the same items, or fails and leaves the
// catalogue empty and unchanged. Counts in the data must never allocate beyond its size.
#include "catalogue/KXDataBase.h"
#include "catalogue/KXDataBaseStream.h"
#include "catalogue/KXPlayLists.h"

#include <QBuffer>
#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    QByteArray bytes = CatalogueStreamSignature();
    bytes.append(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    TKXDataBase db;
    db.OnWarning = [](TKXDataBase*, const QString&, const QString&) {};
    uint32_t version = 0;
    const uint32_t result = db.LoadFromStream(input, version, QStringLiteral("C:\\Музыка\\cat.dkb"));
    if (result != 1) {
        if (result < 2 || db.Count() != 0 || db.PlayLists()->Count() != 0 ||
            db.PlayHistory()->Count() != 0 || db.DataIsChanged())
            std::abort();
        return 0;
    }
    // Items marked deleted are packed before a save, as the document saves outside a batch.
    db.BeginUpdate();
    db.EndUpdate();
    QBuffer output;
    output.open(QIODevice::ReadWrite);
    if (db.SaveToStream(output, QStringLiteral("C:\\Музыка\\cat.dkb")) != 0)
        std::abort();
    output.seek(0);
    TKXDataBase back;
    back.OnWarning = db.OnWarning;
    if (back.LoadFromStream(output, version, QStringLiteral("C:\\Музыка\\cat.dkb")) != 1 ||
        back.Count() != db.Count() || back.PlayLists()->Count() != db.PlayLists()->Count())
        std::abort();
    return 0;
}
