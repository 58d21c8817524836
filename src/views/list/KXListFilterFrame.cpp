/*
 * Connects typing in a list with its filter text through a small box laid over the list. An event
 * filter on the list turns a printable key into the box's text; the edit's change signal then
 * carries that text to the list. In the other direction the edit hands navigation keys and the
 * wheel back to the list, where the same event filter sees them first. Closing hides the box at
 * once and deletes it later, and a callback lets the owner forget it.
 */
#include "views/list/KXListFilterFrame.h"

#include "controls/KXIconTheme.h"
#include "views/list/KXFindSettingsDlg.h"
#include "views/list/KXList.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

// --- TFilterEdit ---

TFilterEdit::TFilterEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
}

void TFilterEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Escape: case Qt::Key_PageUp: case Qt::Key_PageDown:
    case Qt::Key_End: case Qt::Key_Home: case Qt::Key_Up: case Qt::Key_Down:
        if (FFocusControl) {
            // The edit's base class never sees these keys, so Home and End move in the list and
            // not the caret. A forwarded Esc reaches the list's event filter, which closes the box
            // while this handler is still running; that is why the box is deleted later and not on
            // the spot.
            QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
            QCoreApplication::sendEvent(FFocusControl, &copy);
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

void TFilterEdit::wheelEvent(QWheelEvent* event)
{
    if (!FFocusControl)
        return QLineEdit::wheelEvent(event);
    QWidget* target = FFocusControl;
    // A scroll area takes wheel events at its viewport, so the position is mapped into the
    // viewport's coordinates from the global one.
    if (auto* view = qobject_cast<QAbstractScrollArea*>(target))
        target = view->viewport();
    QWheelEvent copy(target->mapFromGlobal(event->globalPosition()), event->globalPosition(), event->pixelDelta(),
                     event->angleDelta(), event->buttons(), event->modifiers(), event->phase(), event->inverted());
    QCoreApplication::sendEvent(target, &copy);
}

// --- TListFilterFrame ---

std::function<void(TKXList*)>& TListFilterFrame::SettingsOpener()
{
    static std::function<void(TKXList*)> opener = [](TKXList* list) { ShowListFilterSettings(list); };
    return opener;
}

TListFilterFrame::TListFilterFrame(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 1, 1);
    layout->setSpacing(1);
    FFilterEdit = new TFilterEdit(this);
    FFilterEdit->setMinimumWidth(121);
    FFilterEdit->setPlaceholderText(QStringLiteral("Фильтр"));
    layout->addWidget(FFilterEdit, 1);
    auto makeButton = [this, layout](const char* icon, const QString& hint) {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setIcon(ThemeIcon(QString::fromLatin1(icon)));
        button->setIconSize(QSize(16, 16));
        button->setToolTip(hint);
        // A click on a button leaves the keyboard focus where it was, so typing can go on.
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
        return button;
    };
    FSettingsButton = makeButton("configure", QStringLiteral("Параметры фильтрации"));
    FCloseButton = makeButton("edit-clear", QStringLiteral("Показать все содержимое списка и закрыть это окно"));
    connect(FFilterEdit, &QLineEdit::textChanged, this, &TListFilterFrame::EditChanged);
    connect(FSettingsButton, &QToolButton::clicked, this, [this] {
        if (FKXList && SettingsOpener())
            SettingsOpener()(FKXList);
    });
    connect(FCloseButton, &QToolButton::clicked, this, &TListFilterFrame::CloseAndShowAll);
    adjustSize();
}

TListFilterFrame::~TListFilterFrame()
{
    // The edit is a child widget and outlives this destructor body; without a focus control it
    // forwards nothing more to the list.
    FFilterEdit->SetFocusControl(nullptr);
    if (OnDestroy)
        OnDestroy(this);
}

void TListFilterFrame::SetKXList(TKXList* list)
{
    FKXList = list;
    FFilterEdit->SetFocusControl(list);
}

void TListFilterFrame::EditChanged(const QString& text)
{
    if (!FKXList)
        return;
    // The list gets the text before the check for empty, so deleting the last character first
    // brings all rows back and then closes the box.
    FKXList->SetFilterStr(text);
    if (!text.isEmpty())
        return;
    FKXList->setFocus();
    Release();
}

void TListFilterFrame::CloseAndShowAll()
{
    if (FKXList) {
        FKXList->setFocus();
        // The list is reset directly and the edit keeps its text, so EditChanged does not run a
        // second time.
        FKXList->SetFilterStr(QString());
    }
    Release();
}

void TListFilterFrame::Release()
{
    // Repeated requests can arrive before the event loop deletes the box; only the first one acts.
    if (FReleasing)
        return;
    FReleasing = true;
    hide();
    deleteLater();
}

void TListFilterFrame::PlaceFilterBox()
{
    if (!FKXList)
        return;
    const QRect list = FKXList->geometry();
    // Both widgets are placed in the coordinates of their common parent. A list at (10, 20) of 400
    // x 300 and a box of 180 x 26 give x = 10 + 400 - 180 - 24 = 206 and y = 20 + 300 - 26 - 6 =
    // 288.
    move(list.left() + list.width() - width() - 24, list.top() + list.height() - height() - 6);
    raise();
}

// --- TListTypeToFilter ---

TListTypeToFilter::TListTypeToFilter(TKXList* list) : QObject(list), FList(list)
{
    list->installEventFilter(this);
}

TListTypeToFilter::~TListTypeToFilter()
{
    if (!FBox)
        return;
    // The callback writes to FBox of this object, so it is removed before the delete. The box is a
    // child of the list's parent, not of the list, and would otherwise stay behind.
    FBox->OnDestroy = nullptr;
    delete FBox.data();
}

void TListTypeToFilter::TypeText(const QString& text)
{
    if (!FBox) {
        FBox = new TListFilterFrame(FList->parentWidget());
        FBox->setPalette(FList->palette());
        FBox->OnDestroy = [this](TListFilterFrame* box) {
            if (FBox == box)
                FBox = nullptr;
        };
    }
    // The list has to be set before setText: the text change runs EditChanged, which drops the
    // text while no list is known.
    FBox->SetKXList(FList);
    FBox->setVisible(FList->isVisible());
    FBox->FilterEdit1()->setFocus();
    FBox->FilterEdit1()->setText(text);
    FBox->FilterEdit1()->setCursorPosition(int(text.size()));
    FBox->PlaceFilterBox();
}

bool TListTypeToFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != FList)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && FBox) {
            FBox->CloseAndShowAll();
            return true;
        }
        const QString text = key->text();
        const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Enter (13), Tab (9), Backspace (8), Delete (127) and Esc without a box (27) go on to the
        // list, as do shortcuts; a space (32) counts as text.
        if (text.isEmpty() || text[0].unicode() < 32 || text[0].unicode() == 127 || command)
            return false;
        // A key typed in the list while the box is open starts afresh: "abc" followed by "d" here
        // becomes "d". Without a parent there is nowhere to put the box, yet the key is still
        // consumed.
        if (FList->parentWidget())
            TypeText(text);
        return true;
    }
    case QEvent::Resize:
    case QEvent::Move:
        // Being a sibling, the box does not move, show or hide with the list by itself. The event
        // is only watched, and the list still handles it.
        if (FBox)
            FBox->PlaceFilterBox();
        return false;
    case QEvent::Show:
    case QEvent::Hide:
        if (FBox)
            FBox->setVisible(event->type() == QEvent::Show);
        return false;
    default:
        return false;
    }
}
