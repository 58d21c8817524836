/*
 * Shows a running update by polling: a timer copies the session's progress into the controls. User
 * input goes the other way, as Cancel, HideByDefault and VisibilityChanged on the session, which
 * is held by reference and must outlive the window. A close is refused and turned into a cancel
 * request, so it does not take the window away by itself.
 */
#include "filework/ui/DbUpdater.h"

#include "controls/KXIconTheme.h"
#include "filework/ui/KXTips.h"
#include "filework/ui/KXUpdateSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// The floor of 100 pixels keeps some of the path readable in a narrow label; the tooltip carries
// it whole.
void SetElidedPath(QLabel& label, const QString& path)
{
    const int width = std::max(label.width(), 100);
    label.setText(label.fontMetrics().elidedText(path, Qt::ElideMiddle, width));
    label.setToolTip(path);
}

TDbUpdater::TDbUpdater(TKXUpdateSession& session, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), Label2(new QLabel(this)),
      ProgressBar1(new QProgressBar(this)), StaticText2(new QLabel(this)), StaticText1(new QLabel(this)),
      Label1(new QLabel(this)), AbortBaton(new QPushButton(QStringLiteral("Отмена"), this)),
      Button1(new QPushButton(QStringLiteral("В фоне"), this)),
      CheckBox1(new QCheckBox(QStringLiteral("Не показывать этот диалог в дальнейшем (фоновый режим по умолчанию)"), this)),
      Tips(new TKXTips(this)), FSession(session), Timer1(new QTimer(this))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(session.Caption());
    setWindowIcon(ThemeIcon(QStringLiteral("view-refresh")));
    setMinimumWidth(460);

    QFont bold = StaticText2->font();
    bold.setBold(true);
    StaticText2->setFont(bold);
    ProgressBar1->setTextVisible(false);
    Label2->setMinimumWidth(300);
    // Ignored, so a long path does not widen the window through the label's size hint.
    Label2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    AbortBaton->setIcon(ThemeIcon(QStringLiteral("dialog-cancel")));
    Button1->setIcon(ThemeIcon(QStringLiteral("go-down")));
    // Set before toggled is connected, so showing the stored choice does not write it back.
    CheckBox1->setChecked(session.HideByDefault);

    auto* counts = new QHBoxLayout;
    counts->addWidget(StaticText1);
    counts->addWidget(Label1);
    counts->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(AbortBaton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StaticText2);
    layout->addWidget(Label2);
    layout->addWidget(ProgressBar1);
    layout->addLayout(counts);
    layout->addLayout(buttons);
    layout->addWidget(Tips);
    layout->addWidget(CheckBox1);
    if (Tips->CanUse())
        Tips->setFixedHeight(TKXTips::ProgressWindowHeight);
    else
        Tips->setFixedHeight(0);

    connect(AbortBaton, &QPushButton::clicked, this, [this] { close(); });
    connect(Button1, &QPushButton::clicked, this, [this] { HideView(); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool checked) { FSession.HideByDefault = checked; });
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TDbUpdater::UpdateFace);
    Timer1->start();
    UpdateFace();
}

TDbUpdater::~TDbUpdater()
{
    FClosing = true;
}

void TDbUpdater::ShowView()
{
    show();
    raise();
}

void TDbUpdater::HideView()
{
    hide();
}

void TDbUpdater::Flash()
{
    QApplication::alert(this);
    if (isVisible())
        raise();
}

// A range of 0 to 0 is Qt's busy display. As this runs on each tick, the range is touched just
// when the style changes; leaving the busy style sets 0 to 1, which gives the bar a real range
// again.
void TDbUpdater::UpdateProgressStyle(QProgressBar& bar, bool marquee)
{
    if (marquee) {
        if (bar.maximum() != 0)
            bar.setRange(0, 0);
    } else if (bar.maximum() == 0 && bar.minimum() == 0) {
        bar.setRange(0, 1);
    }
}

void TDbUpdater::UpdateFace()
{
    const TKXRunProgress& progress = FSession.Progress();
    StaticText2->setText(progress.Phase);
    StaticText1->setText(progress.Status);
    Label1->setText(progress.Count);
    SetElidedPath(*Label2, progress.CurrentItem);
    UpdateProgressStyle(*ProgressBar1, progress.Marquee());
    if (!progress.Marquee()) {
        // The maximum is held at 1 or more because 0 would bring back the busy display. It is set
        // before the value, which Qt ignores when out of range: Max 200 with Position 250 shows
        // 200, Max 0 with Position 5 shows 1 of 1.
        ProgressBar1->setMaximum(std::max(progress.Max, 1));
        ProgressBar1->setValue(std::clamp(progress.Position, 0, std::max(progress.Max, 1)));
    }
}

void TDbUpdater::closeEvent(QCloseEvent* event)
{
    // Esc arrives here too, as reject() calls close().
    event->ignore();
    if (!FClosing)
        FSession.Cancel();
}

void TDbUpdater::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FSession.VisibilityChanged();
}

void TDbUpdater::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (!FClosing)
        FSession.VisibilityChanged();
}
