/*
 * Builds the player and now-playing toolbars and keeps them in step with the player. User actions
 * go to the driver or the system volume, and UpdateState then reads the result back into the
 * buttons. A change of item goes through ShowNowPlaying, which fills a hidden one-row list and
 * gives the marquee its text; the marquee asks back for its pictures while that text is being set.
 * The hidden list is what the marquee's clicks and drags act on.
 */
#include "mainwindow/KXPlayerBar.h"

#include "catalogue/KXDataBase.h"
#include "controls/KXIconTheme.h"
#include "controls/RateTrackbar.h"
#include "controls/XPImageList.h"
#include "mainwindow/KXMainData.h"
#include "mainwindow/KXMarquee.h"
#include "players/KXPlayer.h"
#include "players/ui/KXTrackBar.h"
#include "players/volume/VolumeControl.h"
#include "views/document/KXCoverCashe.h"
#include "views/list/KXList.h"

#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>

// The list behind the marquee: it starts its row's drag when the marquee asks.
class TKXNowPlayingList : public TKXList
{
public:
    using TKXList::TKXList;
    // startDrag is protected in the item view, so this opens it to the player bar; what is dragged
    // is the hidden list's row.
    void StartRowDrag() { startDrag(Qt::CopyAction | Qt::MoveAction); }
};

TKXPlayerBar::TKXPlayerBar(QMainWindow& window, TKXMainData& data, std::unique_ptr<TCustomVolumeControl> volume)
    : QObject(&window), FWindow(window), FData(data), FDriver(data.Player())
{
    auto link = std::make_unique<TKXSystemVolumeLink>(volume ? std::move(volume) : CreateSystemVolumeControl());
    // The plain pointer is taken before the link moves into the volume bar, which leaves link
    // empty. From then on it is valid only as long as the volume bar keeps the link.
    FSystemVolume = link.get();
    FVolumeBar = new TKXVolumeTrackBar(nullptr, std::move(link));
    // Both toolbars must exist before the two updates, which write to their buttons, bars, hidden
    // list and marquee.
    BuildPlayerToolbar();
    BuildNowPlayingToolbar();
    UpdateState();
    UpdateNowPlaying(true);
}

TKXPlayerBar::~TKXPlayerBar() = default;

void TKXPlayerBar::BuildPlayerToolbar()
{
    FPlayerBar = new QToolBar(QStringLiteral("Проигрыватель"), &FWindow);
    FPlayerBar->setObjectName(QStringLiteral("PlayerBar"));
    FShufle = FPlayerBar->addAction(ThemeIcon(QStringLiteral("media-playlist-shuffle")), QStringLiteral("Случайно"));
    FRepeat = FPlayerBar->addAction(ThemeIcon(QStringLiteral("media-playlist-repeat")), QStringLiteral("Повтор"));
    for (QAction* toggle : {FShufle, FRepeat})
        toggle->setCheckable(true);
    // The click flips the driver's own value, and UpdateState sets the check mark from what the
    // driver then reports, so a refused change or a missing driver does not leave a wrong mark.
    // Setting the mark from code does not emit triggered, so there is no loop.
    connect(FShufle, &QAction::triggered, this, [this] {
        if (TCustomPlayer* driver = FData.Player().Control())
            driver->SetShuffle(!driver->Shuffle());
        UpdateState();
    });
    connect(FRepeat, &QAction::triggered, this, [this] {
        if (TCustomPlayer* driver = FData.Player().Control())
            driver->SetRepeatTrack(!driver->RepeatTrack());
        UpdateState();
    });

    FSeekBar = new TKXPlayerTrackBar(FPlayerBar);
    FSeekBar->setObjectName(QStringLiteral("KXPlayerTrackBar"));
    // The bar gets a function, not a fixed object, so it can ask for the current one after the
    // player has changed it.
    FSeekBar->SetDataSet([this] { return FDriver.Current(); });
    FSeekBar->setFixedWidth(220);
    FPlayerBar->addWidget(FSeekBar);

    FVolumeBar->setParent(FPlayerBar);
    FVolumeBar->setObjectName(QStringLiteral("KXVolumeTrackBar"));
    FVolumeBar->SetDataSet([this] { return FDriver.Current(); });
    FVolumeBar->setFixedWidth(90);
    FVolumeBar->setContextMenuPolicy(Qt::CustomContextMenu);
    FPlayerBar->addWidget(FVolumeBar);

    FVolumePopUp = new QMenu(&FWindow);
    // An action group is exclusive by default: checking one volume mode unchecks the other.
    auto* group = new QActionGroup(FVolumePopUp);
    FVolumePlayer = FVolumePopUp->addAction(QStringLiteral("Проигрыватель"));
    FVolumeGlobal = FVolumePopUp->addAction(QStringLiteral("Глобально"));
    for (QAction* mode : {FVolumePlayer, FVolumeGlobal}) {
        mode->setCheckable(true);
        group->addAction(mode);
    }
    FVolumePopUp->addSeparator();
    FMixer = FVolumePopUp->addAction(ThemeIcon(QStringLiteral("preferences-desktop-sound")),
                                     QStringLiteral("Регулятор громкости"));
    connect(FVolumePlayer, &QAction::triggered, this, [this] { SetVolumeMode(false); });
    connect(FVolumeGlobal, &QAction::triggered, this, [this] { SetVolumeMode(true); });
    connect(FMixer, &QAction::triggered, this, [] {
        OpenSoundSettings(QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation));
    });
    connect(FVolumeBar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { FVolumePopUp->popup(FVolumeBar->mapToGlobal(at)); });
    // Global is the starting mode. The call needs the volume bar and both mode actions, so it
    // stands after their creation.
    SetVolumeMode(true);

    FMute = new QToolButton(FPlayerBar);
    FMute->setObjectName(QStringLiteral("MuteButton"));
    FMute->setAutoRaise(true);
    FMute->setToolTip(QStringLiteral("Громкость"));
    FMute->setPopupMode(QToolButton::MenuButtonPopup);
    FMute->setMenu(FVolumePopUp);
    // Mutes the system volume, whichever mode the volume bar is in.
    connect(FMute, &QToolButton::clicked, this, [this] {
        FSystemVolume->SetMute(!FSystemVolume->Mute());
        UpdateState();
    });
    FPlayerBar->addWidget(FMute);

    connect(FPlayerBar, &QToolBar::topLevelChanged, this, [this] { DockChanged(FWindow.toolBarArea(FPlayerBar)); });
    FWindow.addToolBarBreak(Qt::BottomToolBarArea);
    FWindow.addToolBar(Qt::BottomToolBarArea, FPlayerBar);
}

void TKXPlayerBar::BuildNowPlayingToolbar()
{
    FNowPlayingBar = new QToolBar(QStringLiteral("Сейсас играет"), &FWindow);
    FNowPlayingBar->setObjectName(QStringLiteral("NowPlayingBar"));
    FMarquee = new TKXMarquee(FNowPlayingBar);
    FMarquee->setFixedWidth(560);
    // Set before the constructor's first UpdateNowPlaying, whose text may already ask for
    // pictures.
    FMarquee->ImageRequest = [this](const QString& name) { return MarqueeImage(name); };
    FNowPlayingBar->addWidget(FMarquee);
    FNPMList = new TKXNowPlayingList(&FData.KXDataSet(), FNowPlayingBar);
    FNPMList->setObjectName(QStringLiteral("NPMList"));
    FNPMList->hide();
    FMarqueeMenu = new QMenu(&FWindow);
    connect(FMarqueeMenu->addAction(ThemeIcon(QStringLiteral("document-properties")), QStringLiteral("Свойства")),
            &QAction::triggered, this, &TKXPlayerBar::MarqueeClick);
    connect(FMarquee, &TKXMarquee::RightClicked, this, &TKXPlayerBar::MarqueeRightClick);
    connect(FMarquee, &TKXMarquee::Clicked, this, &TKXPlayerBar::MarqueeClick);
    connect(FMarquee, &TKXMarquee::DragStarted, this, &TKXPlayerBar::MarqueeDrag);
    // A hidden toolbar stops the marquee's timer and a shown one starts it again.
    connect(FNowPlayingBar, &QToolBar::visibilityChanged, FMarquee, &TKXMarquee::SetRunning);
    FWindow.addToolBar(Qt::BottomToolBarArea, FNowPlayingBar);
    FMarquee->SetRunning(true);
}

void TKXPlayerBar::SetVolumeMode(bool global)
{
    // Waiting events are handled here, so other slots may run before the mode changes.
    QApplication::processEvents();
    (global ? FVolumeGlobal : FVolumePlayer)->setChecked(true);
    FVolumeBar->SetMode(global ? vmGlobal : vmPlayer);
    FVolumeBar->setToolTip(global ? QStringLiteral("Громкость (глобально)") : QStringLiteral("Громкость (проигрыватель)"));
}

void TKXPlayerBar::DockChanged(Qt::ToolBarArea area)
{
    // Only a bar docked left or right is laid out vertically; a floating one is horizontal,
    // whatever area it came from.
    const bool side = !FPlayerBar->isFloating() && (area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea);
    FSeekBar->ChangeOrientation(side ? tbVertical : tbHorizontal);
    FVolumeBar->ChangeOrientation(side ? tbVertical : tbHorizontal);
    FVolumeBar->SetTumbInvert(side);
}

void TKXPlayerBar::UpdateState()
{
    TCustomPlayer* driver = FData.Player().Control();
    // Also guards the reads below: with no driver usable is false, and the && stops before the
    // null pointer is used.
    const bool usable = driver && driver->CanUsePlaer();
    for (QAction* toggle : {FShufle, FRepeat})
        toggle->setEnabled(usable);
    FSeekBar->setEnabled(usable);
    FVolumeBar->setEnabled(usable);
    FShufle->setChecked(usable && driver->Shuffle());
    FRepeat->setChecked(usable && driver->RepeatTrack());
    // While the system volume control is not enabled its mute value is not asked for, and the
    // button shows the unmuted icon.
    const bool muted = FSystemVolume->Enablied() && FSystemVolume->Mute();
    FMute->setIcon(ThemeIcon(muted ? QStringLiteral("audio-volume-muted") : QStringLiteral("audio-volume-high")));
}

void TKXPlayerBar::UpdateNowPlaying(bool)
{
    ShowNowPlaying(FData.Player().NowPlayningID());
}

void TKXPlayerBar::ShowNowPlaying(TDBFieldID id)
{
    // Set before SetHtml, because the marquee calls MarqueeImage during that call and the cover
    // and rating are looked up for FPlaying.
    FPlaying = id;
    if (id)
        FNPMList->SetItems({id}, kxlkFound, nullptr, QString(), false, -1, id);
    else
        FNPMList->SetItems({}, kxlkFound, nullptr, QString());
    FMarquee->SetHtml(NowPlayingText(FData.KXDataSet().DataBase(), id));
}

TKXList* TKXPlayerBar::NPMList() const { return FNPMList; }

void TKXPlayerBar::MarqueeClick()
{
    // The hook is a replaceable function and may be unset; without it, or with nothing playing, a
    // click does nothing.
    if (FPlaying && FNPMList->GetItemsCount() > 0 && TKXList::ListPropertiesHook)
        TKXList::ListPropertiesHook(&FWindow, FNPMList);
}

void TKXPlayerBar::MarqueeDrag()
{
    if (FPlaying && FNPMList->GetItemsCount() > 0)
        FNPMList->StartRowDrag();
}

void TKXPlayerBar::MarqueeRightClick()
{
    // Records whether this right click opened the menu; with nothing playing it stays closed.
    FMenuOpened = FPlaying != nullptr;
    if (FMenuOpened)
        FMarqueeMenu->popup(QCursor::pos());
}

void TKXPlayerBar::ResizeVolumeBar(int x)
{
    const QScreen* screen = FWindow.screen();
    const int screenWidth = screen ? screen->geometry().width() : 1920;
    // Here x is the distance moved, not a position: a bar 90 wide with x 15 becomes 105, and with
    // x -30 stops at 70. Without a known screen the width of 1920 gives an upper limit of 1820.
    FVolumeBar->setFixedWidth(GripWidth(FVolumeBar->width(), x, 70, screenWidth));
}

// Answers one picture name from the marquee's text. Image-list names work even when nothing plays;
// the cover and the rating need a playing item, and other names get a null image.
QImage TKXPlayerBar::MarqueeImage(const QString& name)
{
    const TDBFieldID playing = FPlaying;
    const TMarqueeImageName image = ParseMarqueeImageName(name);
    if (image.List != 0) {
        TXPImageList& list = image.List == 1 ? FData.TreeImages() : FData.ToolImages();
        QImage picture(list.Width(), list.Height(), QImage::Format_ARGB32_Premultiplied);
        // The background goes in first, since the icon is drawn over it and a new QImage starts
        // with undefined pixels.
        picture.fill(image.Background);
        QPainter painter(&picture);
        list.Draw(painter, image.Index, 0, 0, 0, true);
        return picture;
    }
    if (name == QStringLiteral("cover") && playing) {
        // The album's cover at the cache's size, its top 80 rows.
        TKXCoverCashe& covers = FData.KXDataSet().AlbumCoverCashe();
        // At least 1 by 1, because a QImage with a zero side is null and cannot be painted on.
        QImage picture(std::max(1, covers.Width()), std::max(1, covers.Height()), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            // The inner block ends the painter before the picture is copied.
            QPainter painter(&picture);
            covers.DrawPicture(TDBFieldIDList{playing}, painter, picture.rect());
        }
        // A cover 200 rows high keeps rows 0 to 79, while one of 50 rows is kept whole.
        const QImage top = picture.copy(0, 0, picture.width(), std::min(80, picture.height()));
        // The line stays one text line high: the cover is shown at its height.
        return top.scaledToHeight(FMarquee->fontMetrics().height() + 4, Qt::SmoothTransformation);
    }
    if (name == QStringLiteral("rate") && playing) {
        // This widget is never shown: it is filled, sized and grabbed as an image, then destroyed
        // on return. Having no layout, it needs the resize to its size hint before grab.
        TRateTrackbar strip;
        TXPImageList& rates = FData.RateImages();
        strip.SetChecked(rates.Icon(0).pixmap(rates.Width(), rates.Height()).toImage());
        strip.SetUnchecked(rates.Icon(1).pixmap(rates.Width(), rates.Height()).toImage());
        strip.SetValue(FData.KXDataSet().DataBase().Rate(playing));
        strip.resize(strip.sizeHint());
        return strip.grab().toImage();
    }
    return {};
}
