/*
 * Mirrors the progress of one session in a small frame and turns a press on it into showing that
 * session's window. The constructor lays out the widgets and routes their events through
 * eventFilter. UpdateFace copies the session's progress into them at the moment of the call, so
 * the owner has to call it repeatedly. The session is held by reference and must outlive the
 * frame.
 */
#include "filework/ui/UpProgressFrame.h"

#include "filework/ui/DbUpdater.h"
#include "filework/ui/KXUpdateSession.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QVBoxLayout>

TUpProgressFrame::TUpProgressFrame(QWidget* owner, TKXUpdateSession& updater)
    : QFrame(owner), GroupBox(new QGroupBox(this)), Label2(new QLabel(GroupBox)), ProgressBar1(new QProgressBar(GroupBox)),
      Label3(new QLabel(QStringLiteral("Найдено файлов"), GroupBox)), Label1(new QLabel(GroupBox)), FUpdater(updater)
{
    GroupBox->setCursor(Qt::PointingHandCursor);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(14);
    auto* counts = new QHBoxLayout;
    counts->addWidget(Label3);
    counts->addWidget(Label1);
    counts->addStretch();
    auto* inner = new QVBoxLayout(GroupBox);
    inner->addWidget(Label2);
    inner->addWidget(ProgressBar1);
    inner->addLayout(counts);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(GroupBox);
    setMouseTracking(true);
    // The children receive mouse events themselves, so each needs the filter too; tracking makes
    // moves arrive with no button held.
    for (QWidget* widget : std::initializer_list<QWidget*>{GroupBox, Label2, ProgressBar1, Label3, Label1}) {
        widget->installEventFilter(this);
        widget->setMouseTracking(true);
    }
    installEventFilter(this);
    UpdateFace();
}

void TUpProgressFrame::UpdateFace()
{
    try {
        const TKXRunProgress& progress = FUpdater.Progress();
        GroupBox->setTitle(FUpdater.Caption() + QStringLiteral(" / ") + progress.Phase);
        TDbUpdater::UpdateProgressStyle(*ProgressBar1, progress.Marquee());
        if (!progress.Marquee()) {
            // A maximum of 0 would turn the bar into a busy indicator, so it is at least 1: Max 0
            // with Position 5 gives maximum 1 and value 1.
            ProgressBar1->setMaximum(std::max(progress.Max, 1));
            ProgressBar1->setValue(std::clamp(progress.Position, 0, std::max(progress.Max, 1)));
        }
        Label1->setText(progress.Count);
        SetElidedPath(*Label2, progress.CurrentItem);
        Label3->setText(progress.Status);
    } catch (...) {
    }
}

bool TUpProgressFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (IKXUpdateView* view = FUpdater.View())
            view->ShowView();
        if (OnShowUpdater)
            OnShowUpdater();
        return true;
    }
    // Holding Ctrl lets the mouse cross the frame without closing a hint-like popup.
    if (event->type() == QEvent::MouseMove && CancelHintOnMouseMove &&
        !(QApplication::keyboardModifiers() & Qt::ControlModifier) && OnCancelHint) {
        OnCancelHint();
    }
    return QFrame::eventFilter(watched, event);
}
