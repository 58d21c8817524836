// Writes the files the document fuzz targets start from, with the document's own writers, into
// a folder: bare.dkb (an empty catalogue's stream alone), catalogue files and tree files of a
// new document, of one with the built-in defaults and of one with every section filled (all
// with an empty catalogue, so each ".dkb" begins with bare.dkb), and cover JPEGs as the cover
// caches encode them. scripts/make-document-fuzz-seeds.sh cuts them into seed inputs.
//
// usage: DocumentFuzzSeeds OUTDIR
#include "DocumentFuzzSupport.h"

#include "browse/KXColumnSets.h"
#include "browse/KXFilterList.h"
#include "browse/KXTreePages.h"
#include "catalogue/KXDataBase.h"
#include "templates/KXTemplateList.h"
#include "views/document/KXJpegCodec.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

void FillSections(TCustomKXDocument& document)
{
    document.LoadAdditionalData(QString());
    document.FilterList()->Add(QStringLiteral("Русский рок"));
    document.FormatStrList()->Add(QStringLiteral("%2 — %1"));
    document.TagFormats() = {QStringLiteral("%2\\%3\\%n - %1"), QStringLiteral("%n. %1")};
    document.RenamePaterns() = {QStringLiteral("%(0,2)n — %1")};
    document.ColSetList()->Add(QStringLiteral("Коротко"), {{21, 200}, {14, 150}});
    document.SetFavFolders({QStringLiteral("D:\\Яблоко"), QStringLiteral("C:\\Музыка")});
    TKXTreePagePropertys page;
    page.Name = QStringLiteral("По исполнителям");
    page.FilterName = QStringLiteral("Русский рок");
    document.TreePagesList().Add(page);
}

void WriteDocument(TCustomKXDocument& document, const QDir& out, const char* name)
{
    const QString base = QString::fromUtf8(name);
    Check(document.SaveDataSetFile(out.filePath(base + QStringLiteral(".dkb"))));
    Check(document.SaveTreeFile(out.filePath(base + QStringLiteral(".kxt"))));
}

QImage Cover(const QSize& size, bool transparent)
{
    QImage picture(size, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    picture.fill(transparent ? QColor(0, 0, 0, 0) : QColor(40, 60, 90));
    QPainter painter(&picture);
    painter.setBrush(QColor(200, 120, 30, 180));
    painter.drawEllipse(QRect(QPoint(0, 0), size / 2));
    painter.setBrush(QColor(230, 230, 240));
    painter.drawRect(QRect(QPoint(size.width() / 2, size.height() / 2), size / 4));
    return picture;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: DocumentFuzzSeeds OUTDIR\n");
        return 2;
    }
    FuzzScratch();
    const QDir out(QString::fromLocal8Bit(argv[1]));
    Check(QDir().mkpath(out.path()));

    TKXDataBase empty;
    QFile bare(out.filePath(QStringLiteral("bare.dkb")));
    Check(bare.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Check(empty.SaveToStream(bare, bare.fileName()) == 0);
    bare.close();

    WriteDocument(*NewFuzzDocument(), out, "new");
    auto defaults = NewFuzzDocument();
    defaults->LoadAdditionalData(QString());
    WriteDocument(*defaults, out, "defaults");
    auto filled = NewFuzzDocument();
    FillSections(*filled);
    WriteDocument(*filled, out, "filled");

    struct Picture { const char* Name; QSize Size; bool Transparent; int Quality; };
    const Picture pictures[] = {{"cover-128", {128, 128}, false, 90}, {"cover-130x97", {130, 97}, true, 90},
                                {"cover-640x480", {640, 480}, false, 40}, {"cover-1x1", {1, 1}, false, 90},
                                {"cover-17x300", {17, 300}, false, 10}};
    for (const Picture& picture : pictures) {
        QFile file(out.filePath(QString::fromUtf8(picture.Name) + QStringLiteral(".jpg")));
        Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray jpeg = EncodeJpeg(Cover(picture.Size, picture.Transparent), picture.Quality);
        Check(!jpeg.isEmpty() && file.write(jpeg) == jpeg.size());
    }
    return 0;
}
