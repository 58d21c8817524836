#include "controls/PASpinEdit.h"

#include "controls/UpDown.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

constexpr int ButtonSide = 17;
// The arrows keep no value of their own: they sit in the middle of their range, so that
// either arrow always has room to move.
constexpr int ArrowRest = 50;

bool IsEditingKey(const QKeyEvent& event)
{
    const QString text = event.text();
    return text.isEmpty() || !text.at(0).isPrint() || event.modifiers() & Qt::ControlModifier;
}

} // namespace

TPASpinEdit::TPASpinEdit(QWidget* parent) : QLineEdit(parent)
{
    FUpDown = new TUpDown(this);
    FUpDown->SetRange(0, 2 * ArrowRest);
    FUpDown->SetPosition(ArrowRest);
    FUpDown->setCursor(Qt::ArrowCursor);
    FUpDown->OnClick = [this](TUpDown*, bool up) { Arrow(up); };
    setTextMargins(0, 0, ButtonSide, 0);
    QObject::connect(this, &QLineEdit::textEdited, this, [this] { ParseText(); });
    ShowValue();
}

void TPASpinEdit::SetValue(int value)
{
    FValue = std::max(std::min(value, FMax), FMin);
    ShowValue();
}

void TPASpinEdit::SetCoof(int coof)
{
    FCoof = coof;
    ShowValue();
}

void TPASpinEdit::ShowValue()
{
    // A factor of zero would divide by zero: the value is then shown as it stands.
    const int divisor = FCoof == 0 ? 1 : FCoof;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    setText(locale.toString(double(FValue) / divisor, 'f', QLocale::FloatingPointShortest));
    if (!FParsing && OnChange)
        OnChange(this);
    if (parentWidget())
        setCursorPosition(int(text().size()));
}

void TPASpinEdit::ParseText()
{
    if (FParsing)
        return;
    FParsing = true;
    bool isNumber = false;
    const double number = QLocale().toDouble(text(), &isNumber);
    if (isNumber)
        FValue = std::max(std::min(int(std::nearbyint(number * (FCoof == 0 ? 1 : FCoof))), FMax), FMin);
    else if (text().isEmpty())
        FValue = FMin;
    ShowValue();
    FParsing = false;
    if (OnChange)
        OnChange(this);
}

void TPASpinEdit::Arrow(bool up)
{
    FUpDown->SetPosition(ArrowRest);
    SetValue(FValue + (up ? 1 : -1));
}

void TPASpinEdit::focusOutEvent(QFocusEvent* event)
{
    ParseText();
    QLineEdit::focusOutEvent(event);
}

void TPASpinEdit::keyPressEvent(QKeyEvent* event)
{
    // Digits only, as a number field takes them; editing and navigation keys pass.
    if (IsEditingKey(*event) || event->text().at(0).isDigit())
        QLineEdit::keyPressEvent(event);
}

void TPASpinEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    const int side = std::min(ButtonSide, height() - 2);
    FUpDown->setGeometry(width() - side - 1, (height() - side) / 2, side, side);
}

void TPASpinEdit::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        FUpDown->setEnabled(isEnabled());
    QLineEdit::changeEvent(event);
}
