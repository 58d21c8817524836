#pragma once
// TXPFrameBox: a panel whose border is the themed border of an edit box, for own controls
// that look like one field (the value editors derive from it). Main thread only.

#include <QFrame>

class TXPFrameBox : public QFrame
{
public:
    explicit TXPFrameBox(QWidget* parent = nullptr);

    int BorderWidth() const { return FBorderWidth; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int FBorderWidth = 1;
};
