/*
 * Shows a tool button for each action added to the widget and lays the buttons out in rows.
 * actionEvent keeps FButtons in step with the widget's actions, and Arrange does both the
 * measuring and the placing, so the height promised by heightForWidth matches the rows that are
 * later placed. Changes to actions and to the size both end in a new arrangement.
 */
#include "views/tree/ui/PageSwitcherFlow.h"

#include <QActionEvent>
#include <QToolButton>

#include <algorithm>

namespace {
constexpr int Spacing = 2;
}

TPageSwitcherFlow::TPageSwitcherFlow(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TPageSwitcherFlow::actionEvent(QActionEvent* event)
{
    QAction* action = event->action();
    switch (event->type()) {
    case QEvent::ActionAdded: {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(16, 16));
        button->setDefaultAction(action);
        // A child created after its parent became visible stays hidden until it is shown
        // explicitly.
        button->show();
        // actions() already holds the new action in its place.
        const auto place = std::clamp<qsizetype>(actions().indexOf(action), 0, qsizetype(FButtons.size()));
        // An action inserted before the first one has index 0, so its button goes to the front as
        // well. The clamp keeps the position valid for insert.
        FButtons.insert(FButtons.begin() + place, button);
        break;
    }
    case QEvent::ActionRemoved: {
        const auto found = std::find_if(FButtons.begin(), FButtons.end(),
                                        [action](QToolButton* button) { return button->defaultAction() == action; });
        if (found != FButtons.end()) {
            delete *found;
            FButtons.erase(found);
        }
        break;
    }
    default:
        break;
    }
    // Reached for changed actions too, since a new caption or icon can alter a button's size. The
    // buttons are placed at once because no resize event follows if the layout leaves the size as
    // it was.
    updateGeometry();
    Arrange(width(), true);
}

void TPageSwitcherFlow::resizeEvent(QResizeEvent*)
{
    Arrange(width(), true);
}

int TPageSwitcherFlow::Arrange(int width, bool place) const
{
    int x = Spacing, y = Spacing, rowHeight = 0;
    for (QToolButton* button : FButtons) {
        const QSize size = button->sizeHint();
        // The first button of a row is never wrapped, so one wider than the widget gets a row to
        // itself. With width 100 and three buttons of 40 by 22, two fit at x 2 and 44; the third
        // would end at 126, so it moves to y 26 and the total height is 50.
        if (x > Spacing && x + size.width() > width) {
            x = Spacing;
            y += rowHeight + Spacing;
            rowHeight = 0;
        }
        if (place)
            button->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + Spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return FButtons.empty() ? 0 : y + rowHeight + Spacing;
}

int TPageSwitcherFlow::heightForWidth(int width) const
{
    return Arrange(width, false);
}

QSize TPageSwitcherFlow::sizeHint() const
{
    return QSize(width() > 0 ? width() : 200, heightForWidth(width() > 0 ? width() : 200));
}

// One row: the height the rows take comes from heightForWidth at the width given, so that a
// narrow switcher never makes its window taller than the window allows.
QSize TPageSwitcherFlow::minimumSizeHint() const
{
    int widest = 0, highest = 0;
    for (QToolButton* button : FButtons) {
        widest = std::max(widest, button->sizeHint().width());
        highest = std::max(highest, button->sizeHint().height());
    }
    return QSize(widest + 2 * Spacing, highest + 2 * Spacing);
}

QAction* TPageSwitcherFlow::ActionAt(const QPoint& at) const
{
    // Points in the gaps between buttons give null; the point must be in this widget's
    // coordinates.
    for (QToolButton* button : FButtons)
        if (button->geometry().contains(at))
            return button->defaultAction();
    return nullptr;
}
