#pragma once
// The type-to-filter box of a catalogue list: TListFilterFrame, a small frame over the lower
// right corner of the list with the filter edit, a button for the filter settings and one that
// shows the whole list again and closes the box; TFilterEdit, the edit, which passes the keys
// that move in the list (Enter, Esc, Page Up/Down, Home, End, Up, Down) and the mouse wheel on
// to the list; and TListTypeToFilter, which opens the box when a printable key is pressed in
// the list, keeps it at its corner and closes it on Esc.
//
// The box frees itself (later, from the event loop) when its text becomes empty or its close
// button is pressed; the list's filter text follows the edit's text.
//
// Thread rules: main thread only.

#include <QFrame>
#include <QLineEdit>
#include <QPointer>

#include <functional>

class QToolButton;
class TKXList;

class TFilterEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TFilterEdit(QWidget* parent = nullptr);
    QWidget* FocusControl() const { return FFocusControl; }
    void SetFocusControl(QWidget* control) { FFocusControl = control; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPointer<QWidget> FFocusControl;
};

class TListFilterFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TListFilterFrame(QWidget* parent = nullptr);
    ~TListFilterFrame() override;

    TKXList* KXList() const { return FKXList; }
    void SetKXList(TKXList* list);
    TFilterEdit* FilterEdit1() const { return FFilterEdit; }
    QToolButton* SettingsButton() const { return FSettingsButton; }
    QToolButton* CloseButton() const { return FCloseButton; }
    // Shows every row of the list again, gives the list the focus and frees the box.
    void CloseAndShowAll();
    void PlaceFilterBox();

    std::function<void(TListFilterFrame* sender)> OnDestroy;
    // Opens the filter settings for the box's list; ShowListFilterSettings when not set.
    static std::function<void(TKXList* list)>& SettingsOpener();

private:
    void EditChanged(const QString& text);
    void Release();

    QPointer<TKXList> FKXList;
    TFilterEdit* FFilterEdit;
    QToolButton* FSettingsButton;
    QToolButton* FCloseButton;
    bool FReleasing = false;
};

class TListTypeToFilter : public QObject
{
    Q_OBJECT
public:
    explicit TListTypeToFilter(TKXList* list);
    ~TListTypeToFilter() override; // the box goes with its list
    TListFilterFrame* Box() const { return FBox; }
    // Opens the box (when needed) with text as its whole text, the caret at its end.
    void TypeText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TKXList* FList;
    QPointer<TListFilterFrame> FBox;
};
