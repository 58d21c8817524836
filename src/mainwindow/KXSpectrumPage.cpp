/*
 * Paints the built-in player's spectrum and offers its display options in a context menu. The
 * player is asked for through a function at each use and may be null, so nothing about it is
 * stored here. The menu handlers write options to the player, UpdateMenu reads them back into the
 * ticks, and paintEvent reads them again at the next repaint. A timer requests those repaints, so
 * a changed option shows without a call from its handler.
 */
#include "mainwindow/KXSpectrumPage.h"

#include "players/audio/KXBuiltInPlayer.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Kept as the data of the setting items; the menu handler and UpdateMenu both choose the option by
// these numbers.
enum TSettingTag { stLinear = 1, stGrid = 2, stSubGrid = 3, stScale = 4 };

} // namespace

TKXSpectrumPage::TKXSpectrumPage(std::function<KXBuiltInPlayer*()> player, QWidget* parent)
    : QWidget(parent), FPlayer(std::move(player))
{
    setObjectName(QStringLiteral("PaintBox1"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    BuildMenu();
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The ticks are refreshed just before opening, because the player's options may have
        // changed elsewhere since the last time.
        UpdateMenu();
        FMenu->popup(mapToGlobal(at));
    });
    FTimer.setInterval(TimerMs);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        // The timer keeps running while the page is hidden; only the repaint is skipped, so
        // drawing resumes by itself when the page is shown.
        if (isVisible())
            update();
    });
    FTimer.start();
}

// The order of the top entries is a rule: UpdateMenu takes the first as the graph types, the
// second as the point counts and the rest as settings. A new entry must keep to this or UpdateMenu
// must change with it.
void TKXSpectrumPage::BuildMenu()
{
    FMenu = new QMenu(this);
    QMenu* look = FMenu->addMenu(QStringLiteral("Внешний вид"));
    const QString types[] = {QStringLiteral("Линии, левый канал сверху"), QStringLiteral("Линии, правый канал сверху "),
                             QStringLiteral("Области, левый канал сверху"), QStringLiteral("Области, правый канал сверху"),
                             QStringLiteral("Бары, левый канал сверху"), QStringLiteral("Бары, правый канал сверху"),
                             QStringLiteral("Спектр")};
    // The position in the array is the graph type number given to the player, so reordering the
    // captions would change what they select.
    for (int type = 0; type < 7; ++type) {
        QAction* item = look->addAction(types[type]);
        item->setCheckable(true);
        item->setData(type);
        connect(item, &QAction::triggered, this, [this, type] {
            if (KXBuiltInPlayer* player = FPlayer())
                player->SetGraphType(uint32_t(type));
        });
    }
    QMenu* points = FMenu->addMenu(QStringLiteral("Число точек"));
    // Halving from 4096 down to 16 gives nine entries, each a power of two.
    for (int count = 4096; count >= 16; count /= 2) {
        QAction* item = points->addAction(QString::number(count));
        item->setCheckable(true);
        item->setData(count);
        connect(item, &QAction::triggered, this, [this, count] {
            if (KXBuiltInPlayer* player = FPlayer())
                player->SetPointsCount(uint32_t(count));
        });
    }
    const std::pair<QString, int> settings[] = {{QStringLiteral("Шкала"), stScale},
                                                {QStringLiteral("Сетка"), stGrid},
                                                {QStringLiteral("Добавочная сетка"), stSubGrid},
                                                {QStringLiteral("Линейно"), stLinear}};
    for (const auto& [caption, tag] : settings) {
        QAction* item = FMenu->addAction(caption);
        item->setCheckable(true);
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, tag = tag] {
            KXBuiltInPlayer* player = FPlayer();
            if (!player)
                return;
            // Toggles the player's own value and not the item's tick, so the player stays the one
            // source of the state.
            switch (tag) {
            case stLinear: player->SetvLinearial(!player->vLinearial()); break;
            case stGrid: player->SetvGrid(!player->vGrid()); break;
            case stSubGrid: player->SetvSubGrid(!player->vSubGrid()); break;
            default: player->SetvScale(!player->vScale()); break;
            }
        });
    }
}

void TKXSpectrumPage::UpdateMenu()
{
    KXBuiltInPlayer* player = FPlayer();
    // Without a player the ticks stay as they were last set.
    if (!player)
        return;
    const QList<QAction*> top = FMenu->actions();
    for (QAction* item : top[0]->menu()->actions())
        item->setChecked(item->data().toUInt() == player->GraphType());
    for (QAction* item : top[1]->menu()->actions())
        item->setChecked(item->data().toUInt() == player->PointsCount());
    for (QAction* item : top.mid(2)) {
        switch (item->data().toInt()) {
        case stLinear: item->setChecked(player->vLinearial()); break;
        case stGrid: item->setChecked(player->vGrid()); break;
        case stSubGrid: item->setChecked(player->vSubGrid()); break;
        default: item->setChecked(player->vScale()); break;
        }
    }
}

void TKXSpectrumPage::SetBackground(const QImage& picture, bool shown)
{
    // A null picture keeps the earlier one, so the background can be switched off and on with no
    // new picture.
    if (!picture.isNull())
        FBack = picture;
    FBackShown = shown;
    update();
}

void TKXSpectrumPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor plain(0x10, 0x14, 0x1C);
    if (BackgroundShown()) {
        painter.drawImage(QPoint(0, 0), FBack);
        // An alpha of 128 out of 255 lets about half of the picture show through the plain colour.
        painter.fillRect(rect(), QColor(plain.red(), plain.green(), plain.blue(), 128)); // half through
    } else {
        painter.fillRect(rect(), plain);
    }
    // The background is painted before this check, so the page is never left unpainted when there
    // is no player.
    KXBuiltInPlayer* player = FPlayer();
    if (!player)
        return;
    if (player->vGrid()) {
        painter.setPen(QColor(0x30, 0x38, 0x48));
        for (int y = height() / 4; y < height(); y += height() / 4)
            painter.drawLine(0, y, width(), y);
    }
    const KXAudioPlayer* engine = player->ZPlayer();
    // No engine and an engine without data both give an empty list, and the curve is left out.
    const std::vector<double> bins = engine ? engine->Spectrum() : std::vector<double>();
    if (bins.empty())
        return;
    const int count = int(bins.size());
    // Maps an amplitude to a height from 0 to 1 over a 90 dB range: 1.0 is 0 dB and gives 1, 0.001
    // is -60 dB and gives 0.33, and anything at or below -90 dB gives 0. The floor of 1e-6 keeps
    // log10 away from zero.
    const auto level = [&](int i) {
        const double value = std::max(bins[size_t(i)], 1e-6);
        const double db = 20.0 * std::log10(value); // -120 .. 0
        return std::clamp((db + 90.0) / 90.0, 0.0, 1.0);
    };
    const bool bars = player->GraphType() == 4 || player->GraphType() == 5 || player->GraphType() == 6;
    painter.setRenderHint(QPainter::Antialiasing, !bars);
    QPainterPath line;
    for (int i = 0; i < count; ++i) {
        // Bins share the width evenly: 100 bins on 400 pixels start 4 apart, and a bar is 3 wide
        // with a gap of 1. With more bins than pixels a bar is still 1 wide, so bars then overlap.
        const double x0 = double(i) * width() / count;
        const double h = level(i) * height();
        if (bars)
            painter.fillRect(QRectF(x0, height() - h, std::max(1.0, double(width()) / count - 1), h), QColor(0x4C, 0xB0, 0xF0));
        else if (i == 0)
            line.moveTo(x0, height() - h);
        else
            line.lineTo(x0, height() - h);
    }
    // The line is gathered over all bins and stroked once; bars were already filled inside the
    // loop.
    if (!bars) {
        painter.setPen(QPen(QColor(0x4C, 0xB0, 0xF0), 1.5));
        painter.drawPath(line);
    }
}
