/*
 * Turns rows of cell texts into one clipboard string and back, and works out which cells a paste
 * would write. SplitClipboardCells calls ParseClipboardCells in a loop, with pos and rowEnd
 * carrying the place and the row breaks out of each call. PlanPasteFromCell and PlanTiledPaste
 * take rows of that same form and only list the writes; carrying them out is left to the caller.
 */
#include "views/list/KXListCellClipboard.h"

#include "util/BroxTextUtils.h"

namespace {

constexpr QChar Tab = QLatin1Char('\t');
constexpr QChar Cr = QLatin1Char('\r');
constexpr QChar Lf = QLatin1Char('\n');
constexpr QChar Quote = QLatin1Char('"');
constexpr qsizetype GrowStep = 65535;

// A quoted piece ("...") without its quotes and with doubled quotes made single; also the
// shortest pieces, such as a lone line break in quotes.
QString Unquoted(const QString& piece)
{
    if (piece.size() < 2 || !piece.endsWith(Quote))
        return UnquoteField(piece);
    QString inner = piece.mid(1, piece.size() - 2);
    inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return inner;
}

// The size of buffer is the room and length the part in use, so many short pieces cause few
// reallocations. A first piece of 3 characters makes room for 65535; JoinClipboardCells cuts off
// the rest at the end.
void Append(QString& buffer, qsizetype& length, const QString& piece)
{
    if (length + piece.size() > buffer.size())
        buffer.resize(length + std::max(piece.size(), GrowStep));
    std::copy(piece.begin(), piece.end(), buffer.begin() + length);
    length += piece.size();
}

// Past a TAB, or past CR LF at a row's end; a CR without LF ends the text.
void StepPastSeparator(const QString& text, qsizetype& pos, bool& rowEnd)
{
    if (pos >= text.size())
        return;
    if (text[pos] == Tab) {
        ++pos;
        return;
    }
    rowEnd = true;
    if (pos + 1 < text.size() && text[pos + 1] == Lf)
        pos += 2;
    else
        pos = text.size();
}

} // namespace

QString JoinClipboardCells(const std::vector<QStringList>& rows)
{
    QString buffer;
    qsizetype length = 0;
    for (size_t row = 0; row < rows.size(); ++row) {
        if (row > 0)
            Append(buffer, length, QStringLiteral("\r\n"));
        for (qsizetype cell = 0; cell < rows[row].size(); ++cell) {
            if (cell > 0)
                Append(buffer, length, QString(Tab));
            Append(buffer, length, QuoteField(rows[row][cell]));
        }
    }
    buffer.truncate(length);
    return buffer;
}

bool ParseClipboardCells(const QString& text, qsizetype& pos, QString& cell, bool& rowEnd)
{
    rowEnd = false;
    if (pos >= text.size())
        return false;
    if (text[pos] == Quote) {
        for (qsizetype close = pos + 1; close < text.size(); ++close) {
            if (text[close] != Quote)
                continue;
            const bool last = close + 1 == text.size();
            // A quote closes the cell only before TAB, CR or the end of the text. In "a""b" the
            // quotes at 2 and 3 are followed by a quote and by b, so the scan goes on to the one
            // at 5.
            if (!last && text[close + 1] != Tab && text[close + 1] != Cr)
                continue;
            cell = Unquoted(text.mid(pos, close - pos + 1));
            pos = close + 1;
            // StepPastSeparator returns at once when pos is at the end, so the row end must be set
            // here.
            if (last)
                rowEnd = true;
            StepPastSeparator(text, pos, rowEnd);
            return true;
        }
        // No closing quote: the rest of the text, as it stands, without its row end.
        cell = text.mid(pos);
        if (cell.endsWith(QStringLiteral("\r\n")))
            cell.chop(2);
        pos = text.size();
        rowEnd = true;
        return true;
    }
    // A lone LF does not stop this scan and stays in the cell's text.
    qsizetype end = pos;
    while (end < text.size() && text[end] != Tab && text[end] != Cr)
        ++end;
    cell = text.mid(pos, end - pos);
    pos = end;
    if (end == text.size())
        rowEnd = true;
    StepPastSeparator(text, pos, rowEnd);
    return true;
}

std::vector<QStringList> SplitClipboardCells(QString text)
{
    // The added row end also keeps an empty last cell: after "a" and a TAB, pos is 2, and without
    // CR LF there the parser would report the end of the text.
    if (!text.endsWith(QStringLiteral("\r\n")))
        text += QStringLiteral("\r\n");
    std::vector<QStringList> rows(1);
    qsizetype pos = 0;
    QString cell;
    bool rowEnd = false;
    while (ParseClipboardCells(text, pos, cell, rowEnd)) {
        rows.back() << cell;
        if (rowEnd)
            rows.emplace_back();
    }
    // Each row end opens a new row, so the one opened by the last is empty and goes. An empty text
    // still gives one row with one empty cell.
    if (rows.back().isEmpty())
        rows.pop_back();
    return rows;
}

std::vector<TCellPasteWrite> PlanPasteFromCell(const std::vector<QStringList>& cells, int rowCount, int firstRow,
                                               int columnCount, int firstColumn)
{
    std::vector<TCellPasteWrite> writes;
    for (size_t line = 0; line < cells.size(); ++line) {
        // Only the upper ends are clipped: with 10 rows and firstRow 8, a text of three rows fills
        // rows 8 and 9.
        const int row = firstRow + int(line);
        if (row >= rowCount)
            break;
        for (qsizetype cell = 0; cell < cells[line].size(); ++cell) {
            const int column = firstColumn + int(cell);
            if (column >= columnCount)
                break;
            writes.push_back({row, column, cells[line][cell]});
        }
    }
    return writes;
}

std::vector<TCellPasteWrite> PlanTiledPaste(const std::vector<QStringList>& cells, int rowCount, int columnCount)
{
    std::vector<TCellPasteWrite> writes;
    if (cells.empty())
        return writes;
    for (int row = 0; row < rowCount; ++row) {
        // Text rows {A, B} and {C} over 3 by 3 cells give A B A, C C C, A B A. The checks for no
        // rows and for an empty line keep both remainders from dividing by zero.
        const QStringList& line = cells[size_t(row) % cells.size()];
        if (line.isEmpty())
            continue;
        for (int column = 0; column < columnCount; ++column)
            writes.push_back({row, column, line[column % line.size()]});
    }
    return writes;
}
