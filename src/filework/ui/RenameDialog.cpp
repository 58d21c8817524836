/*
 * Previews new file names and then either renames the files or stores the names in the catalogue.
 * A change in the rename frame reaches FrameChanged, which gives the pattern and string processor
 * to the preview model; Apply takes its names from that same model, so what is applied is what was
 * shown. The Apply button doubles as the record of unapplied changes: Apply disables it, and the
 * next change in the frame enables it again.
 */
#include "filework/ui/RenameDialog.h"

#include "catalogue/KXDataBase.h"
#include "controls/KXVCLTools.h"
#include "filework/ui/FileOpThreadStatus.h"
#include "filework/ui/RenameFrame.h"
#include "filework/ui/RenamePreviewModel.h"
#include "util/BroxTextUtils.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const char DialogClass[] = "TRenameDialog";
const char RootKey[] = "Software\\BROX\\Korvex";

// The pending-name check's state, kept for the next rename dialog while the program runs.
bool& RememberedPending()
{
    static bool pending = false;
    return pending;
}

// The frame adds its own class name below this key, so its options end up under
// TRenameDialog\TRenameFrame.
QString FrameRoot()
{
    return QString::fromLatin1(RootKey) + u'\\' + QString::fromLatin1(DialogClass);
}

} // namespace

// The database pointer is dereferenced in the initialisers, so it must not be null;
// ShowRenameDialog checks that first.
TRenameDialog::TRenameDialog(const TKXFileWorkDocument& document, const TDBFieldIDList& items, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      FDocument(document), FFrame(new TRenameFrame(this)),
      FModel(new TRenamePreviewModel(*document.DataBase, document.DataBase->UnicList(items), this)),
      FView(new QTreeView(this)),
      FPending(new QCheckBox(QStringLiteral("Не переименовывать файлы, а изменить поле \"Имя файла\" (дальнейшее редактирование в списке)"), this)),
      FApply(new QPushButton(QStringLiteral("Применить"), this)), FOk(new QPushButton(QStringLiteral("Ok"), this)),
      FStatus(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Переименование файлов"));
    // The dialog deletes itself on closing and therefore has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* previewGroup = new QGroupBox(QStringLiteral("Предварительный просмотр"), this);
    auto* previewLayout = new QVBoxLayout(previewGroup);
    previewLayout->addWidget(FView);
    FView->setModel(FModel);
    FView->setRootIsDecorated(false);
    FView->setUniformRowHeights(true);
    FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FView->header()->setSectionResizeMode(QHeaderView::Stretch);
    FView->setMinimumSize(420, 200);

    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FStatus, 1);
    buttons->addWidget(FApply);
    buttons->addWidget(cancel);
    buttons->addWidget(FOk);
    FOk->setDefault(true);

    auto* body = new QHBoxLayout;
    body->addWidget(previewGroup, 1);
    body->addWidget(FFrame);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(FPending);
    layout->addLayout(buttons);

    int64_t size = 0;
    // Sums over the model's own items, so the size and the count beside it describe the same list.
    for (const TDBFieldID id : FModel->Items())
        size += FDocument.DataBase->FileSize(id);
    FStatus->setText(QStringLiteral("Файлов для обработки - %1, общий размер - %2")
                         .arg(FModel->rowCount())
                         .arg(SizeToStr(size)));

    LoadWindowPos(this, QString::fromLatin1(RootKey), QString::fromLatin1(DialogClass));
    FFrame->SetDataSet(FDocument.RenamePaterns);
    // Loading the frame raises OnChange. While this flag is set the preview follows, but the Apply
    // button is left alone; the direct FrameChanged call afterwards brings both up to date.
    IsInternalChange = true;
    FFrame->OnChange = [this](TRenameFrame*) { FrameChanged(); };
    FFrame->LoadConfig(FrameRoot());
    FPending->setChecked(RememberedPending());
    IsInternalChange = false;
    FrameChanged();

    connect(FApply, &QPushButton::clicked, this, &TRenameDialog::Apply);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    connect(FOk, &QPushButton::clicked, this, [this] {
        // A disabled Apply button means the current rules were already applied, so Ok then only
        // closes and does not repeat the work.
        if (FApply->isEnabled())
            Apply();
        close();
    });
}

TRenameDialog::~TRenameDialog()
{
    // The frame is a child widget and is destroyed after this body, so its callback into the
    // dialog is removed first. The rules are saved here however the dialog was closed, "Отмена"
    // included.
    FFrame->OnChange = nullptr;
    SaveWindowPos(this, QString::fromLatin1(RootKey), QString::fromLatin1(DialogClass));
    FFrame->SaveConfig(FrameRoot());
}

void TRenameDialog::FrameChanged()
{
    // Reading the processor rebuilds it, which raises OnChange again.
    if (FReadingRules)
        return;
    FReadingRules = true;
    // The model gets the address of the processor the frame owns and refills in place.
    FModel->SetRules(TFileNamingRules{FFrame->RenamePattern(), &FFrame->StringProcessor()});
    FReadingRules = false;
    if (!IsInternalChange)
        FApply->setEnabled(true);
}

// Row numbers of the model are used as indexes into its item list. An exception leaves the Apply
// button enabled, because the lines that disable it and remember the check box are not reached.
void TRenameDialog::Apply()
{
    TKXDataBase& db = *FDocument.DataBase;
    const TDBFieldIDList& items = FModel->Items();
    if (FPending->isChecked()) {
        db.BeginUpdate();
        try {
            for (int row = 0; row < FModel->rowCount(); ++row)
                db.SetFileName(items[size_t(row)], FModel->NewName(row));
        } catch (...) {
            // EndUpdate has to match BeginUpdate on this path too, otherwise the catalogue would
            // stay in its update state.
            db.EndUpdate();
            throw;
        }
        db.EndUpdate();
    } else {
        TDBFieldIDList renamed;
        QStringList destinations;
        for (int row = 0; row < FModel->rowCount(); ++row) {
            const TDBFieldID id = items[size_t(row)];
            const QString destination = PathWithNewName(db, id, FModel->NewName(row));
            // The two lists run in parallel, so a skipped file is left out of both: of three files
            // with the second unchanged, two ids and two destinations remain.
            if (destination == db.FilePath(id))
                continue; // nothing to do for this file
            renamed.push_back(id);
            destinations << destination;
        }
        if (!renamed.empty())
            ProcessFilesWithProgress(renamed, db, destinations, mfoRename, true, FDocument.Player);
    }
    FApply->setEnabled(false);
    RememberedPending() = FPending->isChecked();
}

// The returned pointer is valid only until the dialog closes.
TRenameDialog* ShowRenameDialog(QWidget* owner, const TKXFileWorkDocument& document, const TDBFieldIDList& items)
{
    if (items.empty() || !document.DataBase)
        return nullptr;
    auto* dialog = new TRenameDialog(document, items, owner);
    dialog->show();
    return dialog;
}
