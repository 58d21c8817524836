#pragma once
// The buttons of the tool dialogs at the bottom right: "Ok" (the default) applies and closes,
// "Применить" applies and keeps the dialog open, "Отмена" (Esc) closes without applying;
// "Отмена" stands rightmost, all three equally wide.
//
// Thread rules: main thread only.

#include <functional>

class QBoxLayout;
class QDialog;
class QPushButton;

struct TToolDialogButtons
{
    QPushButton* Ok = nullptr;
    QPushButton* Apply = nullptr;
    QPushButton* Cancel = nullptr;
};

enum TOkStep { okApplyThenClose, okHideApplyClose };

TToolDialogButtons AddToolDialogButtons(QDialog& dialog, QBoxLayout& layout, std::function<void()> apply,
                                        TOkStep okStep = okApplyThenClose);
