#pragma once
// TPASpinEdit: an edit with arrows that holds an integer and shows it divided by a factor
// (Coof), in the user's locale: with Coof 10 the value 15 shows as "1,5". Typed text is read
// back as round(number x Coof); an emptied field takes Min, other text that is not a number
// leaves the value. Values are clamped to Max first, then to Min, so Min wins when Min > Max.
// Main thread only.

#include <QLineEdit>

#include <functional>

class TUpDown;

class TPASpinEdit : public QLineEdit
{
public:
    explicit TPASpinEdit(QWidget* parent = nullptr);

    int Value() const { return FValue; }
    void SetValue(int value);
    int Min() const { return FMin; }
    void SetMin(int min) { FMin = min; }
    int Max() const { return FMax; }
    void SetMax(int max) { FMax = max; }
    int Coof() const { return FCoof; }
    void SetCoof(int coof);
    TUpDown* UpDown() const { return FUpDown; }

    // Called each time the value is shown.
    std::function<void(TPASpinEdit* sender)> OnChange;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ShowValue();
    void ParseText();
    void Arrow(bool up);

    int FValue = 0;
    int FMin = 0;
    int FMax = 100;
    int FCoof = 1;
    bool FParsing = false;
    TUpDown* FUpDown = nullptr;
};
