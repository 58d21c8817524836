/*
 * Joins a caption, a number field and a pair of arrows into one editor. The arrows' position is
 * the only store of the value, and the field is a view of it. Typing runs through TextChanged,
 * which asks OnChanging, moves the position and reports OnChange; the arrows ask through their own
 * OnChanging, and their OnClick refreshes the field and reports. ShowValue carries the value back
 * into the text.
 */
#include "controls/IntValueEditor.h"

#include "controls/UpDown.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <limits>

namespace {

constexpr int WidestNumberMargin = 6;

} // namespace

TIntValueEditor::TIntValueEditor(QWidget* parent) : TXPFrameBox(parent)
{
    FCaption = new QLabel(this);
    FEdit = new QLineEdit(this);
    FEdit->setFrame(false);
    FEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The pattern also matches an empty field, so the number can be cleared and retyped, but a
    // minus sign cannot be typed.
    FEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), FEdit));
    FEdit->setFixedWidth(FEdit->fontMetrics().horizontalAdvance(QStringLiteral("65536")) + WidestNumberMargin);
    FEdit->setBackgroundRole(QPalette::Window);
    FUpDown = new TUpDown(this);
    FUpDown->SetRange(0, 100);
    const int side = FEdit->sizeHint().height();
    FUpDown->setFixedSize(side, side);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 1, 1, 1);
    row->setSpacing(2);
    row->addWidget(FCaption, 1);
    row->addWidget(FEdit);
    row->addWidget(FUpDown);
    setBackgroundRole(QPalette::Window);

    QObject::connect(FEdit, &QLineEdit::textChanged, this, [this](const QString& text) { TextChanged(text); });
    FUpDown->OnChanging = [this](TUpDown*, bool& allow, int) {
        if (OnChanging)
            OnChanging(this, allow);
    };
    FUpDown->OnClick = [this](TUpDown*, bool) {
        ShowValue();
        Changed();
    };
    ShowValue();
}

QString TIntValueEditor::Caption() const
{
    return FCaption->text();
}

void TIntValueEditor::SetCaption(const QString& caption)
{
    FCaption->setText(caption);
}

int TIntValueEditor::Value() const
{
    return FUpDown->Position();
}

void TIntValueEditor::SetValue(int value)
{
    FUpDown->SetPosition(value);
    ShowValue();
}

int TIntValueEditor::Min() const
{
    return FUpDown->Min();
}

int TIntValueEditor::Max() const
{
    return FUpDown->Max();
}

void TIntValueEditor::SetMin(int min)
{
    // Only the low end is limited, so -40000 becomes -32768; the upper end is passed on unchanged.
    FUpDown->SetRange(std::max<int>(min, std::numeric_limits<int16_t>::min()), FUpDown->Max());
}

void TIntValueEditor::SetMax(int max)
{
    FUpDown->SetRange(FUpDown->Min(), std::min<int>(max, std::numeric_limits<int16_t>::max()));
}

void TIntValueEditor::TextChanged(const QString& text)
{
    // An emptied field keeps the last value, and OnChanging is not asked.
    if (text.isEmpty())
        return;
    bool isNumber = false;
    const int typed = text.toInt(&isNumber);
    const bool fits = isNumber && typed >= std::numeric_limits<int16_t>::min()
                      && typed <= std::numeric_limits<int16_t>::max();
    // A number outside 16 bits, such as 70000, is replaced by the present value, so the check
    // below ends without a change.
    const int number = fits ? typed : Value();
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    // Text written by ShowValue also comes through here; it equals the value, so OnChange is not
    // reported a second time.
    if (!allow || number == Value())
        return;
    FUpDown->SetPosition(number);
    Changed();
}

void TIntValueEditor::ShowValue()
{
    const QString text = QString::number(Value());
    // Rewriting equal text would needlessly move the cursor to the end.
    if (FEdit->text() != text)
        FEdit->setText(text);
}

void TIntValueEditor::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TIntValueEditor::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        QPalette colours = FCaption->palette();
        // The colour is set for all of the label's colour groups, so it is chosen here from this
        // editor's enabled state.
        colours.setColor(QPalette::WindowText, palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                                               QPalette::WindowText));
        FCaption->setPalette(colours);
    }
    TXPFrameBox::changeEvent(event);
}

void TIntValueEditor::mousePressEvent(QMouseEvent* event)
{
    // A press on the frame or caption puts the focus in the number field.
    FEdit->setFocus(Qt::MouseFocusReason);
    TXPFrameBox::mousePressEvent(event);
}
