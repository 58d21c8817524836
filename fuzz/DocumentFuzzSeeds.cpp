// Writes the files the document fuzz targets start from, with the document's own writers, into
// a folder: the catalogue files and tree files of a new document, of one with the built-in
// defaults and of one with every section filled (the tests' own), each catalogue file with its
// catalogue stream alone beside it, and cover JPEGs as the cover caches encode them. scripts/make-document-fuzz-seeds.sh cuts them into seed inputs.
//
// usage: DocumentFuzzSeeds OUTDIR
#include "DocumentFuzzSupport.h"

#include "catalogue/KXDataBase.h"
#include "views/document/KXJpegCodec.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// NAME.dkb, NAME.kxt, and NAME.stream: the catalogue stream alone that NAME.dkb begins with.
void WriteDocument(TCustomKXDocument& document, const QDir& out, const char* name)
{
    const QString base = out.filePath(QString::fromUtf8(name));
    Check(document.SaveDataSetFile(base + QStringLiteral(".dkb")));
    Check(document.SaveTreeFile(base + QStringLiteral(".kxt")));
    QFile stream(base + QStringLiteral(".stream"));
    Check(stream.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Check(document.DataBase().SaveToStream(stream, base + QStringLiteral(".dkb")) == 0);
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

    WriteDocument(*NewFuzzDocument(), out, "new");
    auto defaults = NewFuzzDocument();
    defaults->LoadAdditionalData(QString());
    WriteDocument(*defaults, out, "defaults");
    auto filled = NewFuzzDocument();
    filled->LoadAdditionalData(QString());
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
