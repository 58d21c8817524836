/*
 * Builds the shared row of three buttons for a tool dialog and wires their clicks, so the caller
 * supplies only its apply action. The row goes to the end of the given layout, so a caller adds
 * its own controls first.
 */
#include "filework/ui/ToolDialogButtons.h"

#include "controls/KXVCLTools.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

TToolDialogButtons AddToolDialogButtons(QDialog& dialog, QBoxLayout& layout, std::function<void()> apply,
                                        TOkStep okStep)
{
    TToolDialogButtons buttons{new QPushButton(QStringLiteral("Ok"), &dialog),
                               new QPushButton(QStringLiteral("Применить"), &dialog),
                               new QPushButton(QStringLiteral("Отмена"), &dialog)};
    buttons.Ok->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : {buttons.Ok, buttons.Apply, buttons.Cancel})
        row->addWidget(button);
    EqualizeButtonWidths({buttons.Ok, buttons.Apply, buttons.Cancel});
    layout.addLayout(row);
    QDialog* d = &dialog;
    // The handlers of Ok and Apply each hold their own copy of apply, so state kept by value in it
    // is not shared between them.
    QObject::connect(buttons.Ok, &QPushButton::clicked, d, [d, apply, okStep] {
        if (okStep == okHideApplyClose)
            d->hide();
        apply();
        d->accept();
    });
    QObject::connect(buttons.Apply, &QPushButton::clicked, d, [apply] { apply(); });
    QObject::connect(buttons.Cancel, &QPushButton::clicked, d, &QDialog::reject);
    return buttons;
}
