#pragma once
// TUpDown: a pair of small arrow buttons stacked in a square, holding a position between Min
// and Max as the value editors use it. An arrow click moves the position by one; OnChanging
// may refuse the move before it happens. Main thread only.

#include <QWidget>

#include <cstdint>
#include <functional>

class QToolButton;

class TUpDown : public QWidget
{
public:
    explicit TUpDown(QWidget* parent = nullptr);

    int Position() const { return FPosition; }
    // Clamped into [Min, Max].
    void SetPosition(int position);
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    void SetRange(int min, int max);
    // Clicks the upper (Up) or the lower arrow.
    void ClickArrow(bool up);

    // Before an arrow moves the position: set allow to false to keep it.
    std::function<void(TUpDown* sender, bool& allow, int newPosition)> OnChanging;
    // After an arrow click, moved or not: up tells which arrow.
    std::function<void(TUpDown* sender, bool up)> OnClick;

protected:
    void changeEvent(QEvent* event) override;

private:
    QToolButton* FUp = nullptr;
    QToolButton* FDown = nullptr;
    int FPosition = 0;
    int FMin = 0;
    int FMax = 100;
};
