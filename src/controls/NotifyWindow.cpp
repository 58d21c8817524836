/*
 * Draws a toast's face once into an image, then lets a timer step the window through the frames
 * its timeline gives. The constructor prepares a fully transparent window, ShowAt fixes the start
 * time and starts the timer, and each Tick reads the clock and either applies geometry and opacity
 * or closes the window. A left click closes it early, after the OnClick handler has run.
 */
#include "controls/NotifyWindow.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

// Stands outside the unnamed namespace because Q_INIT_RESOURCE declares a function that must be
// found at global scope.
static void InitToastResources()
{
    // The pictures live in a static library: make sure the linker keeps them.
    Q_INIT_RESOURCE(KXControls);
}

namespace {

QFont ToastFont()
{
    QFont font;
    font.setPointSize(8);
    font.setBold(true);
    return font;
}

} // namespace

TXPImageList& ToastImages()
{
    static TXPImageList images(65, 60);
    // Loading runs once, on the first call. The order of the names sets the image index, so a new
    // picture belongs at the end.
    static const bool loaded = [] {
        InitToastResources();
        for (const char* name : {"toast-information.svg", "toast-error.svg", "toast-warning.svg"}) {
            QImageReader reader(QStringLiteral(":/korvex/") + QLatin1String(name));
            reader.setScaledSize(QSize(65, 60));
            images.Add(reader.read());
        }
        return true;
    }();
    (void)loaded;
    return images;
}

TNotifyDlg::TNotifyDlg(const QString& message, int imageIndex, const TToastClock& clock)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      FMes(message), FImageIndex(imageIndex), FClock(clock)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(ToastFont());
    setWindowOpacity(0.0);
    // Must follow setFont, because Face draws with the widget's font.
    FFace = Face();
    FTimer1.setInterval(TToastTimeline::StepMs);
    connect(&FTimer1, &QTimer::timeout, this, &TNotifyDlg::Tick);
}

QImage TNotifyDlg::Face() const
{
    const QSize size(TToastTimeline::DesignSize.width(), TToastTimeline::FaceHeight);
    QImage face(size, QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::white);
    QPainter painter(&face);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    // A one-pixel pen draws one pixel beyond the given width and height, so the rectangle is
    // shrunk to keep the right and bottom edges inside the image.
    painter.drawRect(QRect(QPoint(), size).adjusted(0, 0, -1, -1));
    ToastImages().XPDraw(painter, FImageIndex, 5, 5, ildSelected, true);
    painter.setFont(font());
    painter.setPen(Qt::black);
    // The text keeps clear of the picture, so a long message never runs over it.
    const bool hasPicture = FImageIndex >= 0 && FImageIndex < ToastImages().Count();
    // With a 65-pixel picture the text starts at 5 + 65 + 5 = 75; an index outside the list leaves
    // it at 5.
    const int textLeft = hasPicture ? 5 + ToastImages().Width() + 5 : 5;
    painter.drawText(QRect(QPoint(), size).adjusted(textLeft, 5, -5, -5),
                     Qt::AlignCenter | Qt::TextWordWrap | Qt::TextExpandTabs, FMes);
    return face;
}

void TNotifyDlg::ShowAt(const QPoint& origin)
{
    FTimeline = TToastTimeline(origin, FClock());
    // Asks for the frame at the start time itself, not at a second clock reading, so the window
    // opens on the timeline's first frame.
    const TToastFrame frame = FTimeline.At(FTimeline.ShownAt());
    setGeometry(frame.Geometry);
    show();
    FTimer1.start();
}

void TNotifyDlg::Tick()
{
    const TToastFrame frame = FTimeline.At(FClock());
    if (frame.Closed) {
        FTimer1.stop();
        close();
        return;
    }
    if (geometry() != frame.Geometry)
        setGeometry(frame.Geometry);
    setWindowOpacity(frame.Alpha / 255.0);
}

void TNotifyDlg::paintEvent(QPaintEvent*)
{
    // The window shows the face's top as it grows.
    QPainter painter(this);
    painter.drawImage(0, 0, FFace);
}

void TNotifyDlg::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the window cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (OnClick)
        OnClick(this);
    close();
}
