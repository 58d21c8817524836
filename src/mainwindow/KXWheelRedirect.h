#pragma once
// The mouse wheel scrolls the catalogue list, tree or album view under the mouse rather than
// the focused control: an application-wide event filter hands a wheel turn over such a view
// of the program to that view and swallows the original. Over anything else, or while a popup
// is open, the wheel goes where it went.
//
// Thread rules: main thread only.

#include <QObject>

class QAbstractItemView;
class QWidget;

class TKXWheelRedirect : public QObject
{
    Q_OBJECT
public:
    // Filters the application's events while it lives.
    explicit TKXWheelRedirect(QObject* owner = nullptr);
    ~TKXWheelRedirect() override;

    // The view a wheel turn over the widget goes to: the item view (list or tree) that holds
    // it; nil for other widgets.
    static QAbstractItemView* WheelTarget(QWidget* underMouse);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FForwarding = false;
};
