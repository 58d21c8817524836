/*
 * Collects two cut lengths and a trim flag and hands them to StringCut of either the tag editor
 * frame or a catalogue list. Which of the two pointers is set decides both the target in Apply and
 * whether the "Применить" button is visible. Values are loaded at the end of construction and
 * saved when the dialog finishes. The two ShowStringCutDlg functions differ in lifetime: one waits
 * on a local dialog, the other returns a window that deletes itself.
 */
#include "filework/ui/StringCutDlg.h"

#include "controls/IntValueEditor.h"
#include "controls/KXIconTheme.h"
#include "filework/ui/FileEditorFrame.h"
#include "filework/ui/KXSelectionTools.h"
#include "filework/ui/ToolDialogButtons.h"
#include "platform/Registry.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// "Software\BROX\Korvex\TRegIniFile0\": the key the dialog has always kept its values in.
const QString kSettingsKey = QStringLiteral("Software\\BROX\\Korvex\\TRegIniFile0\\");

} // namespace

TStringCutDlg::TStringCutDlg(TFileEditorFrame* frame, IKXSelectionTools* list, QWidget* parent)
    : QDialog(parent), FFrame(frame), FList(list)
{
    setWindowTitle(QStringLiteral("Обрезка строк"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NumberRow(FLeftCut, QStringLiteral("Удалить символов в начале строки")));
    layout->addWidget(NumberRow(FRightCut, QStringLiteral("Удалить символов в конце строки")));
    FTrim = new QCheckBox(QStringLiteral("Удалить лишние пробелы"), this);
    FReset = new QCheckBox(QStringLiteral("Обнулять значения полсе применения"), this);
    layout->addWidget(FTrim);
    layout->addWidget(FReset);
    const TToolDialogButtons buttons = AddToolDialogButtons(*this, *layout, [this] { Apply(); });
    FOk = buttons.Ok;
    FApply = buttons.Apply;
    FApply->setVisible(FFrame == nullptr);
    // finished comes after a rejected dialog as well as an accepted one, so cancelling also
    // remembers the values.
    connect(this, &QDialog::finished, this, [this] { SaveSettings(); });
    // Must come last, as it writes into the editors and the check box made above.
    LoadSettings();
}

TStringCutDlg::~TStringCutDlg() = default;

// Takes the member pointer by reference and fills it, so one function builds both rows while
// FLeftCut and FRightCut stay reachable for Apply and the settings.
QWidget* TStringCutDlg::NumberRow(TIntValueEditor*& editor, const QString& caption)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    editor = new TIntValueEditor(row);
    editor->SetCaption(caption);
    editor->SetMin(0);
    editor->SetMax(100);
    editor->SetValue(0);
    auto* reset = new QToolButton(row);
    reset->setIcon(ThemeIcon(QStringLiteral("edit-clear")));
    reset->setToolTip(QStringLiteral("Обнулить"));
    reset->setAutoRaise(true);
    // The capture copies the pointer itself, not the reference parameter, and the editor as
    // context ends the connection when it is destroyed.
    connect(reset, &QToolButton::clicked, editor, [editor] { editor->SetValue(0); });
    layout->addWidget(editor, 1);
    layout->addWidget(reset);
    return row;
}

void TStringCutDlg::Apply()
{
    if (FFrame)
        FFrame->StringCut(FLeftCut->Value(), FRightCut->Value(), FTrim->isChecked());
    else if (FList)
        FList->StringCut(FLeftCut->Value(), FRightCut->Value(), FTrim->isChecked());
    // Keeps a repeated "Применить" from cutting again: with 3 at the start, two clicks would drop
    // 6 characters, but after a reset the second drops none. The trim check is left as it is.
    if (FReset->isChecked()) {
        FLeftCut->SetValue(0);
        FRightCut->SetValue(0);
    }
}

void TStringCutDlg::LoadSettings()
{
    TRegistry registry;
    registry.SetRootKey(TRegRootKey::HKEY_CURRENT_USER);
    // Without a stored key the dialog keeps its initial values: zeros and no trimming.
    if (!registry.OpenKeyReadOnly(kSettingsKey))
        return;
    try {
        // Each value is looked for first, so a missing one leaves its control untouched.
        if (registry.ValueExists(QStringLiteral("LeftCut")))
            FLeftCut->SetValue(registry.ReadInteger(QStringLiteral("LeftCut")));
        if (registry.ValueExists(QStringLiteral("RightCut")))
            FRightCut->SetValue(registry.ReadInteger(QStringLiteral("RightCut")));
        if (registry.ValueExists(QStringLiteral("Trim")))
            FTrim->setChecked(registry.ReadBool(QStringLiteral("Trim")));
    } catch (const ERegistryException&) {
        // a value of another type keeps the initial one
    }
}

// The reset check is not stored, so it starts unchecked in each new dialog.
void TStringCutDlg::SaveSettings() const
{
    TRegistry registry;
    registry.SetRootKey(TRegRootKey::HKEY_CURRENT_USER);
    // The second argument lets the key be created on the first save.
    if (!registry.OpenKey(kSettingsKey, true))
        return;
    registry.WriteInteger(QStringLiteral("LeftCut"), FLeftCut->Value());
    registry.WriteInteger(QStringLiteral("RightCut"), FRightCut->Value());
    registry.WriteBool(QStringLiteral("Trim"), FTrim->isChecked());
}

void ShowStringCutDlg(TFileEditorFrame& frame)
{
    TStringCutDlg dialog(&frame, nullptr, frame.window());
    dialog.exec();
}

TStringCutDlg* ShowStringCutDlg(IKXSelectionTools& list)
{
    // The dialog keeps a plain pointer to the list, so the list must outlive it. Without a tools
    // widget it has no parent.
    auto* dialog = new TStringCutDlg(nullptr, &list, list.ToolsWidget() ? list.ToolsWidget()->window() : nullptr);
    // The returned pointer is valid only until the window is closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Set before show(), because changing window flags hides a window already shown.
    dialog->setWindowFlag(Qt::Tool);
    dialog->show();
    return dialog;
}
