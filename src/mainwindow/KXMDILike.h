#pragma once
// The window buttons of a maximised window on its menu bar: minimise, restore and close in the
// bar's top-right corner, shown only while the window is maximised. Minimise is enabled only
// when the window has a minimise button of its own. The handler follows the window's state
// changes by itself; UpdateState runs the pass on demand.
//
// Thread rules: main thread only.

#include <QObject>
#include <QPointer>

#include <QMenuBar>
class QToolButton;
class QWidget;

enum TTBXMDIButtonType { tbmbMinimize, tbmbRestore, tbmbClose };

class TTBXMDILikeHandler : public QObject
{
    Q_OBJECT
public:
    explicit TTBXMDILikeHandler(QObject* owner = nullptr);
    ~TTBXMDILikeHandler() override;

    QMenuBar* Toolbar() const { return FToolbar; }
    void SetToolbar(QMenuBar* toolbar);
    QWidget* Form() const { return FForm; }
    void SetForm(QWidget* form);

    QWidget* ButtonsItem() const { return FButtons; }
    QToolButton* Button(TTBXMDIButtonType type) const;
    void UpdateState();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* NewButton(TTBXMDIButtonType type, const QString& icon, const QString& hint);
    void Click(TTBXMDIButtonType type);

    QPointer<QMenuBar> FToolbar;
    QPointer<QWidget> FForm;
    QPointer<QWidget> FButtons;
    QToolButton* FMinimize = nullptr;
    QToolButton* FRestore = nullptr;
    QToolButton* FClose = nullptr;
};
