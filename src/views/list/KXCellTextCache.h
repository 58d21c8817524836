#pragma once
// TKXCellTextCache: what a list cell shows of its text in its width, the whole text or the
// text cut with an ellipsis, remembered for the cells of the last frames. Working it out lays
// the text out once more than painting it does, on every cell of every frame; a list repaints
// the same rows again and again (the pointer moves, a row is selected, the player ticks).
//
// Thread rules: main thread only (fonts and their metrics).

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

class QPainter;

class TKXCellTextCache
{
public:
    // The text as the cell shows it; shownLength: the characters of text before the ellipsis
    // (the whole length when it fits).
    QString Elided(const QString& text, const QFont& font, Qt::TextElideMode mode, int width,
                   int* shownLength = nullptr);
    // Draws the text as QPainter::drawText(rect, alignment | Qt::TextSingleLine, text) does, in
    // the painter's font and pen, elided to the rect's width, from glyphs laid out once.
    void Draw(QPainter& painter, const QRect& rect, Qt::Alignment alignment, const QString& text,
              Qt::TextElideMode mode);

private:
    struct TKey
    {
        QString Text;
        QFont Font;
        int Width = 0;
        int Mode = 0;
        bool operator==(const TKey& other) const
        {
            return Width == other.Width && Mode == other.Mode && Text == other.Text && Font == other.Font;
        }
    };
    struct TShown
    {
        QString Text;
        int Length = 0;
        QStaticText Glyphs; // laid out at the first Draw
        qreal Width = 0;    // of the shown text
        qreal Height = 0;   // of its line
        bool Simple = true; // one line of text that needs no tab stops
    };
    TShown& Find(const QString& text, const QFont& font, Qt::TextElideMode mode, int width);
    friend size_t qHash(const TKey& key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.Text, key.Width, key.Mode, key.Font);
    }

    static constexpr qsizetype MaxEntries = 8192; // many screenfuls of a wide list

    QHash<TKey, TShown> FShown;
};
