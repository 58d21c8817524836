#pragma once
// TIntValueEditor: a framed row with a caption at the left and a small number editor with
// arrows at the right, for the settings dialogs ("Ширина эскизов (пикселы)"). The value is a
// 16-bit signed number kept by the arrows; typing digits changes it unless OnChanging refuses,
// in which case the typed digits stay in the field and the value does not change. Main thread
// only.

#include "controls/XPScrollBox.h"

#include <functional>

class QLabel;
class QLineEdit;
class TUpDown;

class TIntValueEditor : public TXPFrameBox
{
public:
    explicit TIntValueEditor(QWidget* parent = nullptr);

    QString Caption() const;
    void SetCaption(const QString& caption);
    int Value() const;
    void SetValue(int value);
    int Min() const;
    int Max() const;
    void SetMin(int min);
    void SetMax(int max);
    // The number field, for tests and for focus chains.
    QLineEdit* Edit() const { return FEdit; }
    TUpDown* UpDown() const { return FUpDown; }

    // Before the value changes, by typing or by the arrows.
    std::function<void(TIntValueEditor* sender, bool& allow)> OnChanging;
    // After each accepted change of the value.
    std::function<void(TIntValueEditor* sender)> OnChange;

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void TextChanged(const QString& text);
    void ShowValue();
    void Changed();

    QLabel* FCaption = nullptr;
    QLineEdit* FEdit = nullptr;
    TUpDown* FUpDown = nullptr;
};
