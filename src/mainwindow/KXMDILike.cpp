/*
 * Places a small button panel in a menu bar's corner and ties it to one window. A click changes
 * the window, the window's state change comes back through the event filter, and UpdateState then
 * shows or hides the panel; Click itself never touches the buttons. Menu bar, window and panel are
 * held by guarded pointers, because each can be destroyed before the handler. The bar and the
 * window may be set in either order.
 */
#include "mainwindow/KXMDILike.h"

#include "controls/KXIconTheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QToolButton>

namespace {

// A window without hints of its own gets the system's usual frame, minimise box included.
bool HasMinimizeBox(Qt::WindowFlags flags)
{
    constexpr Qt::WindowFlags explicitHints = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                              Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
    // Flags of plain Qt::Window give true; Qt::Window with only the close-button hint gives false,
    // since one explicit hint means the missing ones were left out on purpose.
    return !(flags & explicitHints) || flags.testFlag(Qt::WindowMinimizeButtonHint);
}

} // namespace

TTBXMDILikeHandler::TTBXMDILikeHandler(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("MDILikeHandler"));
    // Made without a parent, so the handler owns the panel until a menu bar takes it over as its
    // corner widget. If that bar is destroyed it deletes the panel too, and the guarded pointer
    // turns null.
    FButtons = new QWidget;
    FButtons->setObjectName(QStringLiteral("MDIButtons"));
    auto* layout = new QHBoxLayout(FButtons);
    layout->setContentsMargins(6, 0, 0, 0);
    layout->setSpacing(0);
    FMinimize = NewButton(tbmbMinimize, QStringLiteral("window-minimize"), QStringLiteral("Свернуть"));
    FRestore = NewButton(tbmbRestore, QStringLiteral("window-restore"), QStringLiteral("Восстановить"));
    FClose = NewButton(tbmbClose, QStringLiteral("window-close"), QStringLiteral("Закрыть"));
    layout->addWidget(FMinimize);
    layout->addWidget(FRestore);
    layout->addSpacing(6);
    layout->addWidget(FClose);
    UpdateState(); // no form yet: everything hidden
}

TTBXMDILikeHandler::~TTBXMDILikeHandler()
{
    // Takes the panel back from the bar first, so the bar is not left holding a deleted corner
    // widget. The delete does nothing if the panel is already gone.
    SetToolbar(nullptr);
    delete FButtons.data();
}

QToolButton* TTBXMDILikeHandler::NewButton(TTBXMDIButtonType type, const QString& icon, const QString& hint)
{
    auto* button = new QToolButton(FButtons);
    button->setIcon(ThemeIcon(icon));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, [this, type] { Click(type); });
    return button;
}

QToolButton* TTBXMDILikeHandler::Button(TTBXMDIButtonType type) const
{
    switch (type) {
    case tbmbMinimize: return FMinimize;
    case tbmbRestore: return FRestore;
    case tbmbClose: return FClose;
    }
    return nullptr;
}

void TTBXMDILikeHandler::SetToolbar(QMenuBar* toolbar)
{
    if (FToolbar == toolbar)
        return;
    // The bar's corner is cleared only while it still holds this panel; a widget put there by
    // someone else stays. The panel is hidden before it loses its parent, as a parentless visible
    // widget would be a window of its own.
    if (FToolbar && FButtons && FToolbar->cornerWidget(Qt::TopRightCorner) == FButtons) {
        FButtons->hide();
        FButtons->setParent(nullptr);
        FToolbar->setCornerWidget(nullptr, Qt::TopRightCorner);
    }
    FToolbar = toolbar;
    if (FToolbar && FButtons) {
        FToolbar->setCornerWidget(FButtons, Qt::TopRightCorner);
        UpdateState();
    }
}

void TTBXMDILikeHandler::SetForm(QWidget* form)
{
    if (FForm)
        FForm->removeEventFilter(this);
    FForm = form;
    if (FForm)
        FForm->installEventFilter(this);
    // The new window may already be maximised, in which case no state change would arrive to show
    // the buttons.
    UpdateState();
}

void TTBXMDILikeHandler::UpdateState()
{
    // The three buttons are children of the panel and die with it, so their raw pointers must not
    // be used once the panel is gone.
    if (!FButtons)
        return;
    const bool zoomed = FForm && FForm->isMaximized();
    FButtons->setVisible(zoomed);
    FRestore->setEnabled(true);
    FClose->setEnabled(true);
    FMinimize->setEnabled(!FForm || HasMinimizeBox(FForm->windowFlags()));
    if (FToolbar)
        FToolbar->updateGeometry();
}

// Without a window a click does nothing. Closing goes through the window's own close handling,
// which can refuse it.
void TTBXMDILikeHandler::Click(TTBXMDIButtonType type)
{
    if (!FForm)
        return;
    switch (type) {
    case tbmbMinimize: FForm->showMinimized(); break;
    case tbmbRestore: FForm->showNormal(); break;
    case tbmbClose: FForm->close(); break;
    }
}

bool TTBXMDILikeHandler::eventFilter(QObject* watched, QEvent* event)
{
    // The state change is only observed; the event still reaches the window.
    if (watched == FForm && event->type() == QEvent::WindowStateChange)
        UpdateState();
    return QObject::eventFilter(watched, event);
}
