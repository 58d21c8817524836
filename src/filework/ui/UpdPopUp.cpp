/*
 * Keeps one frame for each running session whose window is hidden. The timer and the listener on
 * the running list both lead to UpdateFace, which drops, adds and refreshes frames and then sizes
 * or hides the window. Popup sets the mode and the anchor point before the first UpdateFace, and
 * in hint mode an application-wide event filter closes the popup.
 */
#include "filework/ui/UpdPopUp.h"

#include "filework/ui/KXUpdatePresenter.h"
#include "filework/ui/KXUpdateSession.h"
#include "filework/ui/UpProgressFrame.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

constexpr int MinimumWidth = 390;

// A session without a view counts as hidden, so it gets a frame as well.
bool IsHidden(TKXUpdateSession* session)
{
    IKXUpdateView* view = session->View();
    return !view || !view->IsShown();
}

} // namespace

TUpdPopUp::TUpdPopUp(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), Timer1(new QTimer(this)), FLayout(new QVBoxLayout(this))
{
    setWindowTitle(QStringLiteral("Фоновые задачи"));
    setMinimumWidth(MinimumWidth);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
    FLayout->setSizeConstraint(QLayout::SetMinimumSize);
    Timer1->setInterval(200);
    connect(Timer1, &QTimer::timeout, this, &TUpdPopUp::UpdateFace);
    // The refresh is queued, so it runs from the event loop and not inside the list's
    // notification. The handle is kept because the callback captures this and has to be removed in
    // the destructor.
    FListenHandle = TKXRunningUpdaters::Instance().Listen([this] {
        if (isVisible())
            QMetaObject::invokeMethod(this, &TUpdPopUp::UpdateFace, Qt::QueuedConnection);
    });
}

TUpdPopUp::~TUpdPopUp()
{
    TKXRunningUpdaters::Instance().Unlisten(FListenHandle);
    qApp->removeEventFilter(this);
}

void TUpdPopUp::Popup(const QPoint& point, bool hintLike, bool toBottom)
{
    if (isVisible())
        return;
    FHintLike = hintLike;
    FToBottom = toBottom;
    FShowPoint = toBottom ? point + QPoint(0, 22) : point;
    // Window flags have to be set while the popup is hidden, since changing them hides a visible
    // widget; the early return above ensures that.
    setWindowFlags(hintLike ? Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                            : Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating, hintLike);
    // Filling the frames before show() tells whether there is anything to show and gives
    // PlaceAtPoint a size to work with.
    UpdateFace();
    if (FFrames.empty())
        return;
    // UpdateFace never narrows the window, so the width left from an earlier opening is reset
    // here.
    resize(MinimumWidth, height());
    PlaceAtPoint();
    show();
    UpdateFace();
}

void TUpdPopUp::PlaceAtPoint()
{
    const QSize size = frameGeometry().size();
    // With toBottom, a point of (500, 300) was stored as (500, 322); a window 390 wide then starts
    // at x = 110, y = 322. Without it, a window 80 high starts at (500, 220).
    const int x = FToBottom ? FShowPoint.x() - size.width() : FShowPoint.x();
    const int y = FToBottom ? FShowPoint.y() : FShowPoint.y() - size.height();
    move(x, y);
}

void TUpdPopUp::UpdateFace()
{
    const std::vector<TKXUpdateSession*>& running = TKXRunningUpdaters::Instance().Items();
    const auto frameOf = [this](TKXUpdateSession* session) {
        const auto at = std::find_if(FFrames.begin(), FFrames.end(), [session](auto* f) { return &f->Updater() == session; });
        return at == FFrames.end() ? nullptr : *at;
    };
    const auto drop = [this](TUpProgressFrame* frame) {
        std::erase(FFrames, frame);
        delete frame;
    };
    // The loop walks a copy because drop erases from FFrames. Frames of ended sessions must go
    // before the refresh below, which reads each frame's session.
    for (TUpProgressFrame* frame : std::vector<TUpProgressFrame*>(FFrames))
        if (!TKXRunningUpdaters::Instance().Contains(&frame->Updater()))
            drop(frame);
    for (TKXUpdateSession* session : running) {
        TUpProgressFrame* frame = frameOf(session);
        // A frame goes when its run's window is shown, and one is added when a hidden run has
        // none; in the other two cases nothing changes.
        if (frame && !IsHidden(session)) {
            drop(frame);
        } else if (!frame && IsHidden(session)) {
            auto* added = new TUpProgressFrame(this, *session);
            // Queued because the frame calls this from its own event filter, and UpdateFace may
            // delete that very frame.
            added->OnShowUpdater = [this] { QMetaObject::invokeMethod(this, &TUpdPopUp::UpdateFace, Qt::QueuedConnection); };
            added->OnCancelHint = [this] { hide(); };
            FLayout->addWidget(added);
            FFrames.push_back(added);
        }
    }
    int height = 0;
    for (TUpProgressFrame* frame : FFrames) {
        frame->UpdateFace();
        frame->CancelHintOnMouseMove = FHintLike;
        height += frame->sizeHint().height();
    }
    if (FFrames.empty()) {
        hide();
        return;
    }
    resize(std::max(width(), MinimumWidth), height);
    if (FHintLike && isVisible())
        PlaceAtPoint();
}

void TUpdPopUp::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isVisible() && FHintLike)
        PlaceAtPoint();
}

void TUpdPopUp::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The timer runs only between show and hide, so a closed popup costs no polling.
    Timer1->start();
    if (FHintLike)
        qApp->installEventFilter(this);
}

void TUpdPopUp::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    Timer1->stop();
    qApp->removeEventFilter(this);
}

bool TUpdPopUp::eventFilter(QObject* watched, QEvent* event)
{
    if (FHintLike && isVisible()) {
        switch (event->type()) {
        case QEvent::KeyPress:
            // Ctrl is exempt, in step with the frames, which ignore mouse moves while it is held.
            if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Control)
                hide();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::ApplicationActivate:
        case QEvent::ApplicationDeactivate: {
            // A press on a frame shows its run first; the frame hears it before the popup goes.
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || widget->window() != this)
                hide();
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

TUpdPopUp& BackgroundTasksPopup()
{
    static QPointer<TUpdPopUp> popup;
    // The QPointer becomes null if the popup is destroyed, and the next call then makes a new one.
    if (!popup)
        popup = new TUpdPopUp;
    return *popup;
}

void ShowBackgroundTasks(const QPoint& point, bool hintLike, bool toBottom)
{
    BackgroundTasksPopup().Popup(point, hintLike, toBottom);
}
