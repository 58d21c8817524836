/*
 * Offers two groups of check boxes and hands the chosen pair of commands to the list in one call.
 * BuildGroup fills two parallel vectors per group, the boxes and their command numbers; Mode finds
 * the checked box in the first and returns the number at the same place in the second. The dialog
 * does not own the list, which must outlive it.
 */
#include "filework/ui/WriteTypeDlg.h"

#include "filework/ui/KXSelectionTools.h"
#include "filework/ui/ToolDialogButtons.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TWriteTypeDlg::TWriteTypeDlg(IKXSelectionTools* list, QWidget* parent) : QDialog(parent), FList(list)
{
    setWindowTitle(QStringLiteral("Написание"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildGroup(0, QStringLiteral("Регистр"), 2,
                                 {QStringLiteral("ВСЕ ЗАГЛАВНЫЕ"), QStringLiteral("все прописные"),
                                  QStringLiteral("Первая буква заглавная"),
                                  QStringLiteral("Первая Буква Каждого Слова Заглавная"),
                                  QStringLiteral("Преобразование регистра в зависимости от строки")}));
    layout->addWidget(BuildGroup(1, QStringLiteral("Транслитерация"), 7,
                                 {QStringLiteral("Транслитерация"), QStringLiteral("Обратная транслитерация")}));
    // Box 4 of the first group has command 2 + 4 = 6, so "Ok" pressed straight after opening sends
    // 6 and 1.
    FGroups[0][4]->setChecked(true);

    AddToolDialogButtons(*this, *layout, [this] { Apply(); }, okHideApplyClose);
    FGroups[0][0]->setFocus();
}

QWidget* TWriteTypeDlg::BuildGroup(int index, const QString& title, uint8_t firstMode, const QStringList& captions)
{
    auto* box = new QGroupBox(title, this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(5, layout->contentsMargins().top(), 5, layout->contentsMargins().bottom());
    for (int i = 0; i < captions.size(); ++i) {
        auto* check = new QCheckBox(captions[i], box);
        layout->addWidget(check);
        FGroups[index].push_back(check);
        // Boxes and commands are appended together, so equal positions belong together: in the
        // second group, i = 1 gives 7 + 1 = 8.
        FModes[index].push_back(uint8_t(firstMode + i));
        // The boxes of a group exclude each other, yet all may be unchecked.
        connect(check, &QCheckBox::toggled, this, [this, index, check](bool on) {
            // Unchecking the others below calls their handlers with on = false; returning here
            // ends that chain and lets the user clear a whole group.
            if (!on)
                return;
            for (QCheckBox* other : FGroups[index])
                if (other != check)
                    other->setChecked(false);
        });
    }
    return box;
}

uint8_t TWriteTypeDlg::Mode(int group) const
{
    for (size_t i = 0; i < FGroups[group].size(); ++i)
        if (FGroups[group][i]->isChecked())
            return FModes[group][i];
    return 1;
}

void TWriteTypeDlg::Apply()
{
    if (FList)
        FList->ProcessStringInSelection({Mode(0), Mode(1)});
}

TWriteTypeDlg* ShowWriteTypeDlg(IKXSelectionTools& list)
{
    // A list without a widget gives a dialog with no parent, which is then left where the system
    // places it.
    QWidget* owner = list.ToolsWidget() ? list.ToolsWidget()->window() : nullptr;
    auto* dialog = new TWriteTypeDlg(&list, owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    // Centring follows show() because the frame geometry includes the title bar and borders only
    // once the window exists.
    if (owner) {
        QRect frame = dialog->frameGeometry();
        frame.moveCenter(owner->frameGeometry().center());
        dialog->move(frame.topLeft());
    }
    return dialog;
}
