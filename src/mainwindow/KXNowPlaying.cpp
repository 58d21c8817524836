/*
 * Supplies the playing item's text and works out the values behind the marquee and the grips:
 * picture names, scroll offsets, drag thresholds and resize limits. The free functions keep no
 * changing state; only the scroller carries an offset from step to step.
 */
#include "mainwindow/KXNowPlaying.h"

#include "catalogue/KXDataBase.h"

#include <algorithm>
#include <cstdlib>

const QString& NowPlayingTemplate()
{
    static const QString text = QStringLiteral(
        "<img src=\"im1\\1\" /> <b>%2</b>: - :<b>%1</b>,: <img src=\"rate\" /> <img src=\"im1\\2\" /> "
        "<b>%3: (%5):</b>,: имя файла - <b>%f</b>,: размер <b>%s</b>,: скорость потока - <b>%b</b>,: "
        "всего раз проигран - <b>%g</b> <img src=\"cover\" />");
    return text;
}

QString NowPlayingText(const TKXDataBase& dataBase, TDBFieldID id)
{
    return id ? dataBase.Format(NowPlayingTemplate(), id) : QString();
}

TMarqueeImageName ParseMarqueeImageName(const QString& name)
{
    TMarqueeImageName result;
    if (name.startsWith(QStringLiteral("im1\\")))
        result.List = 1;
    else if (name.startsWith(QStringLiteral("im2\\")))
        result.List = 2;
    else
        return result;
    // For im1\2.FF0000 the body is 2.FF0000: the colour is read after the dot, then cut off, which
    // leaves 2 as the index.
    QString body = name.mid(4);
    const int dot = body.indexOf(u'.');
    if (dot >= 0) {
        bool valid = false;
        const uint rgb = body.mid(dot + 1).toUInt(&valid, 16);
        if (valid && body.size() - dot - 1 <= 6 && rgb != 0xFFFFFF)
            result.Background = QColor::fromRgb(QRgb(0xFF000000u | rgb));
        body.truncate(dot);
    }
    bool isNumber = false;
    const int index = body.left(5).toInt(&isNumber);
    result.Index = isNumber ? index : 0;
    return result;
}

void TMarqueeScroller::SetWidths(int textWidth, int viewWidth)
{
    FTextWidth = std::max(0, textWidth);
    FViewWidth = std::max(0, viewWidth);
}

void TMarqueeScroller::Step()
{
    FOffset += StepPixels;
    // With a text of 500 and a view of 300, offset 501 becomes -300, so the text's left edge is
    // next drawn at 300, the view's right edge.
    if (FOffset > FTextWidth)
        FOffset = -FViewWidth;
}

bool NowPlayingDragStarts(int dx, int dy)
{
    return std::abs(dx) > 3 || std::abs(dy) >= 4;
}

int GripWidth(int width, int moveX, int minimum, int screenWidth)
{
    // std::clamp needs a lower bound not above the upper one: a minimum of 70 on a screen of 150
    // gives a maximum of 70, not 50.
    const int maximum = std::max(minimum, screenWidth - 100);
    return std::clamp(width + moveX, minimum, maximum);
}
