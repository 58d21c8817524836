/*
 * Fills a real catalogue with a few tagged tracks and gives tests short ways to add tree pages and
 * to look at the nodes built from them. TTreeTestDocument owns the temporary directory, the
 * document and the list of record ids. A test adds a page made of Level() values, passes the
 * returned index to Bind(), builds the tree, and then reads it through Titles() and ChildTitled().
 * A bound tree works on the document's own id list by pointer, so the document must outlive it.
 */
#pragma once
// A document with a small Cyrillic collection on a local drive and a network share, and
// helpers that add tree pages and read a tree back as text.

#include "views/document/KXDataSet.h"
#include "views/tree/BaseKXTree.h"

#include "browse/KXFilterList.h"
#include "browse/KXTreePages.h"
#include "catalogue/KXDataBase.h"
#include "catalogue/KXPlayLists.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

struct TTrack
{
    QString Path, Artist, Album, Year;
};

// The tracks hold deliberate edge cases: an artist with a backslash in the name, and "бонус.mp3",
// which lies outside its album's folder, so a tree by folders and one by tags differ.
inline const std::vector<TTrack>& SampleTracks()
{
    static const std::vector<TTrack> tracks = {
        {"C:\\Музыка\\Кино\\Группа крови\\01.mp3", "Кино", "Группа крови", "1988"},
        {"C:\\Музыка\\Кино\\Группа крови\\02.mp3", "Кино", "Группа крови", "1988"},
        {"C:\\Музыка\\Кино\\Звезда\\01.mp3", "Кино", "Звезда по имени Солнце", "1989"},
        {"C:\\Музыка\\Кино\\бонус.mp3", "Кино", "Звезда по имени Солнце", "1989"},
        {"C:\\Музыка\\ДДТ\\Актриса Весна\\01.mp3", "ДДТ", "Актриса Весна", "1992"},
        {"C:\\Музыка\\AC-DC\\01.mp3", "AC\\DC", "Back in Black", "1980"},
        {"C:\\Музыка\\Аквариум\\01.mp3", "Аквариум", "Радио Африка", "1983"},
    };
    return tracks;
}

class TTreeTestDocument
{
public:
    TTreeTestDocument() : Document(std::make_unique<TKXDataSet>(Dir.filePath(QStringLiteral("plugin-init"))))
    {
        Add(SampleTracks());
    }

    TKXDataBase& DB() { return Document->DataBase(); }
    TKXTreePagesList& Pages() { return Document->TreePagesList(); }

    void Add(const std::vector<TTrack>& tracks)
    {
        TKXMultiQueryParam query;
        DB().BeginUpdate();
        for (const TTrack& track : tracks) {
            const TDBFieldID id = DB().AddFile(track.Path, query);
            DB().ChangeFieldValue(fkxArtist, id, track.Artist);
            DB().ChangeFieldValue(fkxAlbum, id, track.Album);
            DB().ChangeFieldValue(fkxDate, id, track.Year);
        }
        DB().EndUpdate();
        // The list is read anew and not appended to, so after a second Add() it holds the earlier
        // records too. Changes made directly through DB() do not reach it.
        Items = DB().AllItem();
    }

    int AddPage(TKXTreeLevels levels, uint32_t viewFlag = 0, const QString& filter = QString())
    {
        TKXTreePagePropertys page;
        page.Name = QStringLiteral("Исполнители");
        page.Levels = std::move(levels);
        page.PageViewFlag = viewFlag;
        page.FilterName = filter;
        return Pages().Add(page);
    }

    // The tree only gets its sources and page here; building it is left to the caller.
    void Bind(TBaseKXTree& tree, int pageIndex)
    {
        tree.SetDataSet(Document.get());
        tree.SetItemsPtr(&Items);
        tree.KXReindex(pageIndex);
    }

    // Declared before Document because the constructor takes the document's path from it, and so
    // that the directory is removed after the document is gone.
    QTemporaryDir Dir;
    std::unique_ptr<TKXDataSet> Document;
    TDBFieldIDList Items;
};

inline TKXTreeLevelPropertys Level(int field, int32_t otherGroupCount = 0, bool showSingleItem = true)
{
    return MakeTreeLevel(field, otherGroupCount, showSingleItem, false, fkxNull, 1, -1, 0);
}

// The titles of a node's children.
inline QStringList Titles(const TKXTreeNode* node)
{
    QStringList titles;
    for (int row = 0; row < node->ChildCount(); ++row)
        titles << node->Child(row)->Data.Title;
    return titles;
}

// Compares whole titles and returns the first match, so a later twin cannot be reached this way.
// The result is null when nothing matches; the node itself must not be null.
inline TKXTreeNode* ChildTitled(const TKXTreeNode* node, const QString& title)
{
    for (int row = 0; row < node->ChildCount(); ++row)
        if (node->Child(row)->Data.Title == title)
            return node->Child(row);
    return nullptr;
}
