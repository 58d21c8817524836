#pragma once
// The song list in editor mode with artist, title and album columns, a template column and
// the not editable file path column, and the way to select a block of cells.

#include "SongListFixture.h"

#include "templates/KXTemplateList.h"

class EditorModeTest : public SongListTest
{
protected:
    enum { ArtistColumn, TitleColumn, AlbumColumn, TemplateColumn, PathColumn };

    void SetUp() override
    {
        SongListTest::SetUp();
        const int templateID = TKXFormatStrList::ListIdxToItemID(document->FormatStrList()->Add(QStringLiteral("%2 — %1")));
        list->SetColumnSet({{fkxArtist, 120}, {fkxTitle, 180}, {fkxAlbum, 120}, {templateID, 150}, {fkxFilePath, 200}});
        FillAll();
        list->SetWorkMode(wmEditor);
    }

    // Selects the rows and columns; the focus goes to the first of each.
    void SelectCells(std::initializer_list<int> rows, std::initializer_list<int> columns)
    {
        Select(rows);
        list->selectionModel()->setCurrentIndex(list->Model().index(*rows.begin(), *columns.begin()),
                                                QItemSelectionModel::NoUpdate);
        list->ClearColumnSelection();
        for (int column : columns)
            list->SetColumnSelected(column, true);
    }
    QString Cell(int row, TFields field) { return db().FieldAsString(field, ids[size_t(row)], false); }
    QStringList FieldColumn(TFields field)
    {
        QStringList texts;
        for (size_t row = 0; row < ids.size(); ++row)
            texts << Cell(int(row), field);
        return texts;
    }
};
