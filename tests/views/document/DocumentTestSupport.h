/*
 * Builds a document for a test, fills it and gives access to the bytes it leaves on disk. A
 * typical test calls NewDocument, FillSections and BindOwnerBlock, then saves and compares bytes
 * or loads them into a second document. The owner's handlers are optional, and a document without
 * them writes no marker.
 */
#pragma once
// A document with a catalogue and every section filled with Cyrillic data, and the catalogue
// file's bytes, shared by the document tests.

#include "views/document/KXDataSet.h"

#include "browse/KXColumnSets.h"
#include "browse/KXFilterList.h"
#include "browse/KXTreePages.h"
#include "catalogue/KXDataBase.h"
#include "templates/KXTemplateList.h"

#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <memory>

// The plug-in host's crash markers of a test document live in a folder of their own.
inline std::unique_ptr<TKXDataSet> NewDocument(const QTemporaryDir& dir)
{
    return std::make_unique<TKXDataSet>(dir.filePath(QStringLiteral("plugin-init")));
}

// Ten items share an album folder: number 12 becomes "Альбом 1\12 - Песня.mp3" under the given
// folder. The folder is substituted first, so it must not contain place markers such as %1 itself,
// or the later numbers would land there.
inline void AddItems(TKXDataBase& db, int count, const QString& folder = QStringLiteral("C:\\Музыка"))
{
    TKXMultiQueryParam query;
    db.BeginUpdate();
    for (int i = 0; i < count; ++i) {
        const TDBFieldID id = db.AddFile(QStringLiteral("%1\\Альбом %2\\%3 - Песня.mp3").arg(folder).arg(i / 10).arg(i), query);
        id->SetStr(dsTitle, QStringLiteral("Песня номер %1").arg(i));
        id->BinData.Rate = uint8_t(i % 256);
    }
    db.EndUpdate();
}

// The owner's block: a short marker, read back by the load handler.
inline void BindOwnerBlock(TCustomKXDocument& document, QByteArray* readBack = nullptr)
{
    document.OnSaveAdditionalData = [](TCustomKXDocument*, QIODevice& stream) { stream.write("OWNER-BLOCK"); };
    document.OnLoadAdditionalData = [readBack](TCustomKXDocument*, QIODevice& stream) {
        const QByteArray block = stream.readAll();
        if (readBack)
            *readBack = block;
    };
}

inline void FillSections(TCustomKXDocument& document)
{
    document.DataBase().DataBaseComment = QStringLiteral("Моя фонотека");
    AddItems(document.DataBase(), 25);
    document.FilterList()->Add(QStringLiteral("Русский рок"));
    document.FormatStrList()->Add(QStringLiteral("%2 — %1"));
    document.FormatStrList()->Add(QStringLiteral("%3 (%5)"));
    document.TagFormats() = {QStringLiteral("%2\\%3\\%n - %1"), QStringLiteral("%n. %1")};
    document.RenamePaterns() = {QStringLiteral("%(0,2)n — %1")};
    document.ColSetList()->Add(QStringLiteral("Коротко"), {{21, 200}, {14, 150}});
    // Out of order and with one folder twice in different letter case, so a test can see the list
    // come back sorted and without the duplicate.
    document.SetFavFolders({QStringLiteral("D:\\Яблоко"), QStringLiteral("C:\\Музыка"), QStringLiteral("c:\\музыка")});
    TKXTreePagePropertys page;
    page.Name = QStringLiteral("По исполнителям");
    page.FilterName = QStringLiteral("Русский рок");
    document.TreePagesList().Add(page);
}

// A file that cannot be opened gives the same empty result as an empty file.
inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Replaces the whole content; a file that cannot be opened is left without a report.
inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}
