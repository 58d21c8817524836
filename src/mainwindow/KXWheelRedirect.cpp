/*
 * Sees the application's wheel events before their receivers do, finds the item view under the
 * mouse and sends that view a copy in place of the original. Events that already head for the
 * right view, or have no view under the mouse, pass through unchanged.
 */
#include "mainwindow/KXWheelRedirect.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QWheelEvent>

TKXWheelRedirect::TKXWheelRedirect(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("WheelRedirect"));
    qApp->installEventFilter(this);
}

TKXWheelRedirect::~TKXWheelRedirect()
{
    // qApp is null once the application object is gone, which this filter may outlive.
    if (qApp)
        qApp->removeEventFilter(this);
}

QAbstractItemView* TKXWheelRedirect::WheelTarget(QWidget* underMouse)
{
    for (QWidget* widget = underMouse; widget; widget = widget->parentWidget()) {
        if (auto* view = qobject_cast<QAbstractItemView*>(widget))
            return view;
        // The climb ends at the window, so a dialog whose parent lies inside a view is not taken
        // for part of that view.
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

bool TKXWheelRedirect::eventFilter(QObject* watched, QEvent* event)
{
    // An open popup (a menu, a drop-down list) keeps the wheel to itself.
    if (FForwarding || event->type() != QEvent::Wheel || !watched->isWidgetType() || QApplication::activePopupWidget())
        return QObject::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    auto* receiver = static_cast<QWidget*>(watched);
    const QPoint global = wheel->globalPosition().toPoint();
    QWidget* underMouse = QApplication::widgetAt(global);
    if (!underMouse || underMouse == receiver)
        return QObject::eventFilter(watched, event);
    QAbstractItemView* target = WheelTarget(underMouse);
    // Already on its way to that view (or inside it): nothing to redirect.
    if (!target || target == WheelTarget(receiver))
        return QObject::eventFilter(watched, event);
    // Item views take wheel input through their viewport, so the local position is recomputed for
    // it while the global one stays.
    QWidget* viewport = target->viewport();
    QWheelEvent copy(viewport->mapFromGlobal(global).toPointF(), wheel->globalPosition(), wheel->pixelDelta(),
                     wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                     wheel->source());
    // sendEvent delivers at once and passes through this filter again; the flag lets the copy
    // through untouched.
    FForwarding = true;
    QCoreApplication::sendEvent(viewport, &copy);
    FForwarding = false;
    return true;
}
