#include "mainwindow/KXMarquee.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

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
    static const QRegularExpression images(QStringLiteral("<img src=\"([^\"]*)\""));
    for (auto match = images.globalMatch(html); match.hasNext();) {
        const QString name = match.next().captured(1);
        const QImage picture = ImageRequest ? ImageRequest(name) : QImage();
        FDocument.addResource(QTextDocument::ImageResource, QUrl(name), picture);
    }
    // No wrapping: the line is as long as its text.
    FDocument.setHtml(QStringLiteral("<nobr>") + html + QStringLiteral("</nobr>"));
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

void TKXMarquee::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT Clicked();
    else if (event->button() == Qt::RightButton)
        Q_EMIT RightClicked();
}

void TKXMarquee::enterEvent(QEnterEvent*) { Q_EMIT Hovered(true); }
void TKXMarquee::leaveEvent(QEvent*) { Q_EMIT Hovered(false); }

QSize TKXMarquee::sizeHint() const { return {300, std::max(22, int(FDocument.size().height()) + 4)}; }
