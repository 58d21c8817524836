#include "views/list/KXCellTextCache.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

TKXCellTextCache::TShown& TKXCellTextCache::Find(const QString& text, const QFont& font, Qt::TextElideMode mode,
                                                 int width)
{
    TKey key{text, font, width, int(mode)};
    auto found = FShown.find(key);
    if (found == FShown.end()) {
        if (FShown.size() >= MaxEntries)
            FShown.clear();
        TShown shown;
        shown.Text = QFontMetrics(font).elidedText(text, mode, width);
        shown.Length = shown.Text == text ? int(text.size()) : std::max(0, int(shown.Text.size()) - 1);
        found = FShown.insert(std::move(key), std::move(shown));
    }
    return *found;
}

QString TKXCellTextCache::Elided(const QString& text, const QFont& font, Qt::TextElideMode mode, int width,
                                 int* shownLength)
{
    const TShown& shown = Find(text, font, mode, width);
    if (shownLength)
        *shownLength = shown.Length;
    return shown.Text;
}

void TKXCellTextCache::Draw(QPainter& painter, const QRect& rect, Qt::Alignment alignment, const QString& text,
                            Qt::TextElideMode mode)
{
    TShown& shown = Find(text, painter.font(), mode, rect.width());
    if (shown.Glyphs.text().isNull() && shown.Simple) {
        for (QChar c : shown.Text)
            if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                shown.Simple = false;
        if (shown.Simple) {
            // The line as the painter's text layout makes it: its height and natural width.
            QTextLayout layout(shown.Text, painter.font());
            layout.beginLayout();
            QTextLine line = layout.createLine();
            layout.endLayout();
            shown.Width = line.naturalTextWidth();
            shown.Height = line.height();
            shown.Glyphs.setText(shown.Text);
            shown.Glyphs.setTextFormat(Qt::PlainText);
            shown.Glyphs.prepare(QTransform(), painter.font());
        }
    }
    if (!shown.Simple || painter.layoutDirection() != Qt::LeftToRight) {
        painter.drawText(rect, int(alignment) | Qt::TextSingleLine, shown.Text);
        return;
    }
    qreal x = rect.x();
    if (alignment & Qt::AlignRight)
        x += rect.width() - shown.Width;
    else if (alignment & Qt::AlignHCenter)
        x += (rect.width() - shown.Width) / 2;
    qreal y = rect.y();
    if (alignment & Qt::AlignBottom)
        y += rect.height() - shown.Height;
    else if (alignment & Qt::AlignVCenter)
        y += (rect.height() - shown.Height) / 2;
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawStaticText(QPointF(x, y), shown.Glyphs);
    painter.restore();
}
