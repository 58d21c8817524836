/*
 * Builds the modal properties window around a tag editor frame and opens it without blocking the
 * caller. ShowItemProperties creates the window, sets how it blocks and dies, and hands back a
 * pointer for use while the window is still open.
 */
#include "mainwindow/commands/KXPropertiesDialog.h"

#include "filework/ui/FileEditorFrame.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

TKXPropertiesDialog::TKXPropertiesDialog(TCustomKXDataSet& dataSet, const TDBFieldIDList& items,
                                         const QString& caption, QWidget* parent)
    : QDialog(parent), FEditor(new TFileEditorFrame(dataSet, items, fkxFilePath, TagEditorDefaultFields(), this))
{
    setObjectName(QStringLiteral("TKXPropertiesDialog"));
    setWindowTitle(QStringLiteral("Свойства - %1").arg(caption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FEditor, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 640);
}

TKXPropertiesDialog* ShowItemProperties(TCustomKXDataSet& dataSet, const TDBFieldIDList& items,
                                        const QString& caption, QWidget* owner)
{
    if (items.empty())
        return nullptr;
    auto* dialog = new TKXPropertiesDialog(dataSet, items, caption, owner);
    // Closing deletes the window, and its child editor with it, so a caller that keeps the
    // returned pointer must expect it to dangle afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Without an owner there is no window to block, so the whole application is blocked instead.
    dialog->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->open();
    return dialog;
}
