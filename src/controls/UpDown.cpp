/*
 * Keeps an integer position within a range and steps it by one from two auto-repeating arrow
 * buttons. Both buttons lead to ClickArrow, which clamps the step, lets OnChanging refuse it,
 * stores the result and then reports through OnClick. SetPosition and SetRange change the position
 * without calling either callback.
 */
#include "controls/UpDown.h"

#include <QEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TUpDown::TUpDown(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (bool up : {true, false}) {
        auto* arrow = new QToolButton(this);
        arrow->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        QObject::connect(arrow, &QToolButton::clicked, this, [this, up] { ClickArrow(up); });
        layout->addWidget(arrow);
        (up ? FUp : FDown) = arrow;
    }
}

void TUpDown::SetPosition(int position)
{
    // std::clamp requires its lower bound first; ordering the two here lets a range run backwards,
    // such as 100 to 0.
    FPosition = std::clamp(position, std::min(FMin, FMax), std::max(FMin, FMax));
}

void TUpDown::SetRange(int min, int max)
{
    FMin = min;
    FMax = max;
    SetPosition(FPosition);
}

void TUpDown::ClickArrow(bool up)
{
    const int next = std::clamp(FPosition + (up ? 1 : -1), std::min(FMin, FMax), std::max(FMin, FMax));
    bool allow = true;
    // At a limit next equals FPosition, so OnChanging is not asked, yet OnClick still runs.
    if (next != FPosition && OnChanging)
        OnChanging(this, allow, next);
    if (allow)
        FPosition = next;
    if (OnClick)
        OnClick(this, up);
}

void TUpDown::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        FUp->setEnabled(isEnabled());
        FDown->setEnabled(isEnabled());
    }
    QWidget::changeEvent(event);
}
