#pragma once
// The now-playing marquee: one line of HTML-lite text with pictures, scrolled left every
// 30 ms while it runs. Pictures named in the text come from ImageRequest, asked once per text.
//
// Thread rules: main thread only.

#include "mainwindow/KXNowPlaying.h"

#include <QImage>
#include <QPoint>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>

// The marquee's document answers its pictures from the marquee's own cache.
class TKXMarqueeDocument : public QTextDocument
{
public:
    std::map<QString, QImage> Pictures;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

class TKXMarquee : public QWidget
{
    Q_OBJECT
public:
    static constexpr int StepMs = 30;
    explicit TKXMarquee(QWidget* parent = nullptr);

    std::function<QImage(const QString& name)> ImageRequest;
    void SetHtml(const QString& html);
    QString Html() const { return FHtml; }
    void SetRunning(bool running);
    bool Running() const { return FTimer.isActive(); }
    const TMarqueeScroller& Scroller() const { return FScroller; }

Q_SIGNALS:
    void Clicked();
    void RightClicked();
    void Hovered(bool entered);
    // The left button went down on the line and the mouse moved past the drag threshold.
    void DragStarted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    QSize sizeHint() const override;

private:
    void UpdateWidths();
    TKXMarqueeDocument FDocument;
    QString FHtml;
    QTimer FTimer;
    TMarqueeScroller FScroller;
    QPoint FNPMouseDownPt;
    bool FDragArmed = false; // one drag per press
};
