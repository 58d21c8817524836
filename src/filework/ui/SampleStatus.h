#pragma once
// TSampleStatus: the small borderless window that asks the user to wait while a plan is made,
// centred on its owner and slightly see-through, with a line of what is done and the folder
// being planned (shortened in the middle).
//
// Thread rules: main thread.

#include <QWidget>

class QLabel;

class TSampleStatus final : public QWidget
{
public:
    explicit TSampleStatus(QWidget* owner);

    // Shows the two lines at once, also while the caller keeps the event loop busy.
    void SetStatus(const QString& text, const QString& path);

    QLabel* TextLine() const { return FText; }
    QLabel* PathLine() const { return FPath; }

private:
    QLabel* FText;
    QLabel* FPath;
};
