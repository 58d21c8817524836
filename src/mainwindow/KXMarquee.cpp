/*
 * Draws one line of rich text and slides it left on a timer when it is wider than the widget.
 * SetHtml turns the text into a document whose pictures are held in memory, then passes the
 * measured widths to the scroller; the timer steps the scroller, and paintEvent draws at the
 * position it reports. The press, move and release handlers share one flag, so a left press ends
 * as a click or as a drag, not both.
 */
#include "mainwindow/KXMarquee.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>


QVariant TKXMarqueeDocument::loadResource(int type, const QUrl& name)
{
    if (type == QTextDocument::ImageResource) {
        const auto picture = Pictures.find(name.toString());
        if (picture != Pictures.end())
            return picture->second;
    }
    return QTextDocument::loadResource(type, name);
}

TKXMarquee::TKXMarquee(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NowPlayningMonitor"));
    setCursor(Qt::PointingHandCursor);
    setMinimumWidth(100);
    FDocument.setDocumentMargin(0);
    FDocument.setDefaultFont(font());
    FTimer.setInterval(StepMs);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        FScroller.Step();
        update();
    });
}

void TKXMarquee::SetHtml(const QString& html)
{
    FHtml = html;
    FDocument.clear();
    // Pictures go in under keys of their own: names such as "im1\\1" are no usable URLs.
    static const QRegularExpression images(QStringLiteral("<img src=\"([^\"]*)\""));
    QString text;
    FDocument.Pictures.clear();
    int done = 0;
    int key = 0;
    for (auto match = images.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch image = match.next();
        // Without a request handler the key still goes in, with a null image.
        const QImage picture = ImageRequest ? ImageRequest(image.captured(1)) : QImage();
        const QString name = QStringLiteral("marquee%1").arg(++key);
        FDocument.Pictures[name] = picture;
        // The copied stretch ends where the quoted name starts, and done moves past that name, so
        // the closing quote and the rest of the tag arrive with the next stretch or the tail.
        text += html.mid(done, image.capturedStart(1) - done) + name;
        done = image.capturedEnd(1);
    }
    text += html.mid(done);
    // No wrapping: the line is as long as its text.
    FDocument.setHtml(QStringLiteral("<nobr>") + text + QStringLiteral("</nobr>"));
    FScroller.Reset();
    UpdateWidths();
    update();
}

void TKXMarquee::SetRunning(bool running)
{
    if (running)
        FTimer.start();
    else
        FTimer.stop();
}

void TKXMarquee::UpdateWidths()
{
    FDocument.setTextWidth(-1);
    const int textWidth = int(FDocument.idealWidth());
    // Text that fits gets widths 0 and 0, so a step past 0 falls back to 0 and the line stands
    // still; a 500 pixel text in a 300 pixel widget gets 500 and 300.
    FScroller.SetWidths(textWidth > width() ? textWidth : 0, textWidth > width() ? width() : 0);
}

void TKXMarquee::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int top = (height() - int(FDocument.size().height())) / 2;
    painter.translate(FScroller.TextLeft(), top);
    FDocument.drawContents(&painter);
}

void TKXMarquee::resizeEvent(QResizeEvent*) { UpdateWidths(); }

void TKXMarquee::mousePressEvent(QMouseEvent* event)
{
    FDragArmed = event->button() == Qt::LeftButton;
    if (FDragArmed)
        FNPMouseDownPt = event->position().toPoint();
}

void TKXMarquee::mouseMoveEvent(QMouseEvent* event)
{
    // Only while exactly the left button is held.
    if (!FDragArmed || event->buttons() != Qt::LeftButton)
        return;
    const QPoint moved = event->position().toPoint() - FNPMouseDownPt;
    if (!NowPlayingDragStarts(moved.x(), moved.y()))
        return;
    FDragArmed = false;
    Q_EMIT DragStarted();
}

void TKXMarquee::mouseReleaseEvent(QMouseEvent* event)
{
    // A left release with the flag down means the drag has already started or another button was
    // pressed since, so no click follows.
    const bool dragged = event->button() == Qt::LeftButton && !FDragArmed;
    FDragArmed = false;
    if (event->button() == Qt::LeftButton && !dragged)
        Q_EMIT Clicked();
    else if (event->button() == Qt::RightButton)
        Q_EMIT RightClicked();
}

void TKXMarquee::enterEvent(QEnterEvent*) { Q_EMIT Hovered(true); }
void TKXMarquee::leaveEvent(QEvent*) { Q_EMIT Hovered(false); }

QSize TKXMarquee::sizeHint() const { return {300, std::max(22, int(FDocument.size().height()) + 4)}; }
