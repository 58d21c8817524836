#pragma once
// The text form of a block of list cells on the clipboard, as spreadsheets exchange it: the
// cells of a row separated by TAB, rows separated by CR LF (none after the last), and a cell
// that holds a line break or a double quote in double quotes with inner quotes doubled.
//
// Pasting tiles: a smaller text block repeats over a larger selection, by rows and within a
// row by cells, and a single cell pastes from one cell on as far as the text reaches.
//
// Thread rules: plain functions, any thread.

#include <QString>
#include <QStringList>

#include <vector>

// One text of rows of cell texts (each quoted where needed).
QString JoinClipboardCells(const std::vector<QStringList>& rows);

// Reads the cell at pos (0-based) of text, which ends with CR LF: false at the end of the
// text. rowEnd tells whether the cell ended its row; pos moves to the next cell.
bool ParseClipboardCells(const QString& text, qsizetype& pos, QString& cell, bool& rowEnd);

// Every row of cells of a clipboard text; CR LF is added when the text does not end with it.
std::vector<QStringList> SplitClipboardCells(QString text);

// One cell write of a paste: the row and the column by their places in the lists given.
struct TCellPasteWrite
{
    int Row = 0;
    int Column = 0;
    QString Text;
};

// Pasting from one cell on: the text's rows go down the rows from firstRow, its cells along
// the columns from firstColumn; what runs past the last row or column is left out.
std::vector<TCellPasteWrite> PlanPasteFromCell(const std::vector<QStringList>& cells, int rowCount, int firstRow,
                                               int columnCount, int firstColumn);
// Pasting into a selection of rowCount rows by columnCount columns: the text's rows repeat
// down the rows and each text row's cells repeat along the columns.
std::vector<TCellPasteWrite> PlanTiledPaste(const std::vector<QStringList>& cells, int rowCount, int columnCount);
