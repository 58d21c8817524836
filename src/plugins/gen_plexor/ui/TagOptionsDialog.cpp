/*
 * Lets the user edit the tag settings on a private copy, FEdit, taken when the dialog is made.
 * Choosing a format in the list loads its entries into the kind boxes and the preferred-tag
 * button; each click on a box or menu entry puts that format's choices back into FEdit at once, so
 * moving to another format loses nothing. Ok publishes the copy to the library and then stores it
 * in the registry, while Cancel just drops it. InstallTagOptionsDialog hands the host binding the
 * function that opens the dialog.
 */
#include "TagOptionsDialog.h"

#include "AudioFormats.h"
#include "HostBinding.h"
#include "PlugInBinding.h"
#include "platform/RegistryHive.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The list leaves out some formats, so a row number is not a format number; each item carries its
// format under this role.
constexpr int FormatRole = Qt::UserRole;

// Kind 3 gives "kind3", an object name by which its box can be found.
QString BoxName(int Kind)
{
    return QStringLiteral("kind%1").arg(Kind);
}

} // namespace

TTagOptionsDialog::TTagOptionsDialog(TRegistryHive& Hive, QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , FHive(Hive)
    , FEdit(CurrentTagSettings())
{
    setWindowTitle(QStringLiteral("Параметры работы с тегами"));
    setMinimumSize(445, 270);
    // Must come first: the lines below use the widgets it creates.
    BuildControls();
    FNeedDelTag->setChecked(FEdit.NeedDelTag);
    FSaveOriginalWriteTime->setChecked(FEdit.SaveOriginalWriteTime);
    for (int format = 0; format < AudioFormatCount; ++format) {
        // A format that carries no tag kinds has nothing to set here.
        if (!TagKindsOfFormat(TAudioFormat(format)))
            continue;
        // Giving the list as parent both adds the item and makes the list its owner.
        auto* item = new QListWidgetItem(FormatName(TAudioFormat(format)), FFormats);
        item->setData(FormatRole, format);
    }
    // Connected before the first row is chosen, so that this choice already fills the right-hand
    // side through SelectFormat.
    connect(FFormats, &QListWidget::currentRowChanged, this, &TTagOptionsDialog::SelectFormat);
    FFormats->setCurrentRow(0);
    FFormats->setFocus();
}

void TTagOptionsDialog::BuildControls()
{
    FFormats = new QListWidget(this);
    FFormats->setObjectName(QStringLiteral("formats"));
    FFormats->setMinimumSize(129, 240);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Типы файлов"), this));
    left->addWidget(FFormats, 1);

    FExtensions = new QLabel(this);
    FExtensions->setObjectName(QStringLiteral("extensions"));
    auto* extensionRow = new QHBoxLayout;
    extensionRow->addWidget(new QLabel(QStringLiteral("Расширения файлов:"), this));
    extensionRow->addWidget(FExtensions, 1);

    FPreferredMenu = new QMenu(this);
    FPreferredButton = new QToolButton(this);
    FPreferredButton->setObjectName(QStringLiteral("preferred"));
    FPreferredButton->setAutoRaise(true);
    FPreferredButton->setMinimumWidth(105);
    FPreferredButton->setMenu(FPreferredMenu);
    // The button has no action of its own: a press opens the menu directly.
    FPreferredButton->setPopupMode(QToolButton::InstantPopup);
    auto* preferredRow = new QHBoxLayout;
    preferredRow->addWidget(new QLabel(QStringLiteral("Предпочтительный для чтения тег:"), this));
    preferredRow->addWidget(FPreferredButton);
    preferredRow->addStretch(1);

    auto* group = new QGroupBox(QStringLiteral("Записывать следующие теги "), this);
    auto* kinds = new QGridLayout(group);
    // The other loops over FKindBoxes start at tkID3v1 too, so no entry below it is ever used.
    for (int kind = tkID3v1; kind < TagSlotCount; ++kind) {
        auto* box = new QCheckBox(TagKindName(TTagKind(kind)), group);
        box->setObjectName(BoxName(kind));
        const int index = kind - tkID3v1;
        // Five boxes go in the first column and the rest in the second: index 4 lands in row 4,
        // column 0, and index 6 in row 1, column 1.
        kinds->addWidget(box, index < 5 ? index : index - 5, index < 5 ? 0 : 1);
        // clicked comes only from the user, unlike toggled, which setChecked raises too. With
        // toggled, SelectFormat would store a half-loaded row of boxes over the format's entry.
        connect(box, &QCheckBox::clicked, this, &TTagOptionsDialog::StoreSelection);
        FKindBoxes[kind] = box;
    }

    FNeedDelTag = new QCheckBox(QStringLiteral("Удалять неотмеченные теги из файлов"), this);
    FNeedDelTag->setObjectName(QStringLiteral("needDelTag"));
    FSaveOriginalWriteTime = new QCheckBox(QStringLiteral("Сохранять оригинальную дату изменения файла"), this);
    FSaveOriginalWriteTime->setObjectName(QStringLiteral("saveOriginalWriteTime"));

    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    // accept is virtual, so this reaches the dialog's own accept, which applies the edits.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* right = new QVBoxLayout;
    right->addLayout(extensionRow);
    right->addLayout(preferredRow);
    right->addWidget(group);
    right->addWidget(FNeedDelTag);
    right->addWidget(FSaveOriginalWriteTime);
    right->addStretch(1);
    right->addLayout(buttons);

    // The layouts above were made without a parent; adding them here gives them and their widgets
    // their place in the dialog.
    auto* main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addLayout(right, 1);
}

// Gives afUnknown when no item is current; callers test for it before they index the settings with
// the result.
TAudioFormat TTagOptionsDialog::SelectedFormat() const
{
    const QListWidgetItem* item = FFormats->currentItem();
    return item ? TAudioFormat(item->data(FormatRole).toInt()) : afUnknown;
}

void TTagOptionsDialog::SelectFormat(int Row)
{
    const TAudioFormat format = SelectedFormat();
    if (Row < 0 || format == afUnknown)
        return;
    FExtensions->setText(FormatExtensions(format));
    // Deletes the previous format's entries, and their connections with them.
    FPreferredMenu->clear();
    const TTagKindSet carried = TagKindsOfFormat(format);
    for (int kind = tkID3v1; kind < TagSlotCount; ++kind) {
        QCheckBox* box = FKindBoxes[kind];
        const bool has = carried & KindBit(TTagKind(kind));
        box->setEnabled(has);
        // A set may hold bits of kinds the format does not carry. They show as unchecked, and the
        // next StoreSelection for this format drops them.
        box->setChecked(has && (FEdit.TagToWrite[format] & KindBit(TTagKind(kind))));
        if (!has)
            continue;
        QAction* entry = FPreferredMenu->addAction(TagKindName(TTagKind(kind)));
        // kind is captured by value, because the entry is triggered long after the loop has ended.
        connect(entry, &QAction::triggered, this, [this, kind] { ChoosePreferred(TTagKind(kind)); });
    }
    // FPreferred has to follow the selected row: StoreSelection writes it along with the boxes,
    // and a stale value would give this format the preference of the one shown before.
    FPreferred = TTagKind(FEdit.PrefTagToRead[format]);
    FPreferredButton->setText(TagKindName(FPreferred));
}

// The preference is independent of the boxes, so a kind that is not ticked for writing can still
// be preferred for reading.
void TTagOptionsDialog::ChoosePreferred(TTagKind Kind)
{
    FPreferred = Kind;
    FPreferredButton->setText(TagKindName(Kind));
    StoreSelection();
}

void TTagOptionsDialog::StoreSelection()
{
    const TAudioFormat format = SelectedFormat();
    if (format == afUnknown)
        return;
    // The set is built afresh from all the boxes rather than by changing one bit; disabled boxes
    // are unchecked and add nothing.
    TTagKindSet kinds = 0;
    for (int kind = tkID3v1; kind < TagSlotCount; ++kind)
        if (FKindBoxes[kind]->isChecked())
            kinds |= KindBit(TTagKind(kind));
    FEdit.TagToWrite[format] = kinds;
    FEdit.PrefTagToRead[format] = FPreferred;
}

void TTagOptionsDialog::accept()
{
    // These two boxes have no handler and apply to all formats, so they are read only now.
    FEdit.NeedDelTag = FNeedDelTag->isChecked();
    FEdit.SaveOriginalWriteTime = FSaveOriginalWriteTime->isChecked();
    // Has to precede the save, which writes the library's current settings and not FEdit; the
    // other way round the old values would be stored.
    SetCurrentTagSettings(FEdit);
    SaveTagSettings(FHive);
    QDialog::accept();
}

void ShowTagOptions(QWidget* Owner)
{
    // exec returns only once the dialog is closed, so it can live on the stack.
    TTagOptionsDialog dialog(TRegistryHive::Default(), Owner);
    dialog.exec();
}

void InstallTagOptionsDialog()
{
    // HostMainWindow is read when the dialog is opened, not at this call.
    SetSettingsDialog([] { ShowTagOptions(reinterpret_cast<QWidget*>(HostMainWindow)); });
}
