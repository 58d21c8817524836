#pragma once
// TPAStaticText: a static text that reports the pointer entering and leaving it, for labels
// that light up as links. Main thread only.

#include <QLabel>

#include <functional>

class TPAStaticText : public QLabel
{
public:
    explicit TPAStaticText(QWidget* parent = nullptr) : QLabel(parent) {}

    std::function<void(TPAStaticText* sender)> OnMouseEnter;
    std::function<void(TPAStaticText* sender)> OnMouseLeave;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
