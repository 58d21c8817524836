#pragma once
// The toast: a small borderless white window at the lower right that grows upwards, fades in
// and closes itself five seconds after it appeared, or when clicked. Its message is plain
// text (a "<b>" in a file name shows as written). The program's three toast pictures are
// image 0 (information), 1 (error) and 2 (warning) of ToastImages().
// Made and shown by the notification host (NotificationHost.h). Main thread.

#include "controls/KXToastTimeline.h"
#include "controls/XPImageList.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class TNotifyDlg : public QWidget
{
    Q_OBJECT
public:
    TNotifyDlg(const QString& message, int imageIndex, const TToastClock& clock);

    QString Mes() const { return FMes; }
    int ImageIndex() const { return FImageIndex; }
    std::function<void(TNotifyDlg* sender)> OnClick;

    // Shows the toast without taking the focus at origin (its design-size top-left) and
    // starts its clock.
    void ShowAt(const QPoint& origin);
    // Brings the window to where its timeline stands now; closes it when its time is over.
    void Tick();
    const TToastTimeline& Timeline() const { return FTimeline; }

    // The face: 252 x 75, white, a grey frame, the picture faded at (5, 5) and the message
    // centred and word-wrapped beside it inside a 5-pixel margin.
    QImage Face() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString FMes;
    int FImageIndex;
    TToastClock FClock;
    TToastTimeline FTimeline{QPoint(), 0};
    QTimer FTimer1;
    QImage FFace;
};

// The toast pictures, 65 x 60 (made on first use; main thread).
TXPImageList& ToastImages();
